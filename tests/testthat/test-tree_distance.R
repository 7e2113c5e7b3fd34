distance_cases <- list(
  list(seed = 1, tips = 9, trees = 12),
  list(seed = 5, tips = 20, trees = 40),
  list(seed = 6, tips = 5, trees = 9)
)

# phangorn's distances, without its messages about trees that are not binary.
phangorn_distances <- function(phylos, ...) suppressMessages(as.vector(phangorn::RF.dist(phylos, ...)))

test_that("tree_distance() gives phangorn's and TreeDist's distances, nodes of one child counting for nothing", {
  skip_if_not_installed("ape")
  skip_if_not_installed("phangorn")
  for (case in distance_cases) {
    phylos <- do.call(mixed_sample, case)
    plain <- structure(lapply(phylos, ape::collapse.singles), class = "multiPhylo")
    for (input in list(phylos, read_tree(text = ape::write.tree(phylos)))) {
      expect_identical(as.vector(tree_distance(input)), phangorn_distances(plain))
      expect_equal(as.vector(tree_distance(input, normalize = TRUE)), phangorn_distances(plain, normalize = TRUE))
    }
    # phangorn unroots every tree when one is unrooted (a root of three
    # children): rooted, the rooted trees alone.
    rooted <- plain[vapply(plain, ape::is.rooted, TRUE)]
    expect_identical(as.vector(tree_distance(rooted, rooted = TRUE)), phangorn_distances(rooted, rooted = TRUE))
    if (requireNamespace("TreeDist", quietly = TRUE)) {
      expect_equal(as.vector(tree_distance(phylos)), as.vector(TreeDist::RobinsonFoulds(plain)))
    }
  }
})

test_that("rows of trees against other trees are the rows of all the pairs", {
  skip_if_not_installed("ape")
  skip_if_not_installed("phangorn")
  # 70 trees: clades held by two trees go by lists of their trees, not bits.
  phylos <- mixed_sample(7, tips = 12, trees = 70)
  plain <- structure(lapply(phylos, ape::collapse.singles), class = "multiPhylo")
  expect_identical(as.vector(tree_distance(phylos)), phangorn_distances(plain))
  all_pairs <- as.matrix(tree_distance(phylos))
  for (rows in list(1:5, c(3, 60, 9), 70)) {
    expect_equal(unname(tree_distance(phylos[rows], phylos)), unname(all_pairs[rows, , drop = FALSE]))
  }
  expect_identical(unname(tree_distance(phylos, phylos[[4]])), unname(all_pairs[, 4]))
  expect_identical(unname(tree_distance(phylos, phylos[[4]], rooted = TRUE)),
                   unname(as.matrix(tree_distance(phylos, rooted = TRUE))[, 4]))
  colliding <- withr::with_options(list(dendrokit.colliding_fingerprints = TRUE), tree_distance(phylos[1:20]))
  expect_identical(colliding, tree_distance(phylos[1:20]))
})

test_that("a node of one child adds no split, rooted or not", {
  trees <- read_tree(text = c("(((a,b)),(c,d),e);", "((a,b),((c,d)),e);", "((((a,b))),(c,d),e);"))
  expect_identical(as.vector(tree_distance(trees)), c(0, 0, 0))
  expect_identical(as.vector(tree_distance(trees, rooted = TRUE)), c(0, 0, 0))
})

test_that("the distances name their trees, and a sample that cannot be compared is refused", {
  trees <- read_tree(text = c("#NEXUS", "begin trees;", "tree a = ((a,b),(c,d));", "tree b = ((a,c),(b,d));", "end;"))
  expect_identical(attr(tree_distance(trees), "Labels"), c("a", "b"))
  expect_identical(names(tree_distance(trees, trees[[1]])), c("a", "b"))
  expect_identical(dimnames(tree_distance(trees, trees)), list(c("a", "b"), c("a", "b")))
  other <- read_tree(text = "((a,b),(c,e));")
  expect_dendrokit_errors(list(
    list(call = quote(tree_distance(trees, other)),
         message = "the tips of tree 3 differ from those of tree 1: it lacks \"d\"; it has \"e\", which tree 1 lacks"),
    list(call = quote(tree_distance(trees, list())), message = "`other` holds no tree"),
    list(call = quote(tree_distance(trees, normalize = 1)), message = "`normalize` must be TRUE or FALSE")
  ))
})
