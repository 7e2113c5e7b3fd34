#     1
#    / \
#   2   3
#  / \   \
# 4   5   6
example_edge <- rbind(c(1L, 2L), c(1L, 3L), c(2L, 4L), c(2L, 5L), c(3L, 6L))

# ((t1, t2), t3) in ape's numbering: tips 1 to 3, root 4, inner node 5.
example_phylo <- structure(
  list(edge = rbind(c(4L, 5L), c(5L, 1L), c(5L, 2L), c(4L, 3L)),
       tip.label = c("t1", "t2", "t3"), Nnode = 2L),
  class = "phylo"
)

# Every answer of the index about all pairs and subtrees of `ids`.
all_answers <- function(tree, ids) {
  pairs <- expand.grid(from = ids, to = ids)
  list(
    common_ancestor = common_ancestor(tree, pairs$from, pairs$to),
    node_path = node_path(tree, pairs$from, pairs$to),
    descendants = lapply(ids, function(id) descendants(tree, id)),
    non_descendants = lapply(ids, function(id) non_descendants(tree, id))
  )
}

test_that("a missing root is the one id of column 1 that is no child", {
  cases <- list(
    list(edge = example_edge, root = "1"),
    list(edge = example_edge[c(5, 3, 1, 4, 2), ], root = "1"),
    list(edge = rbind(c(0, -7), c(-7, 70000000)), root = "0"),
    list(edge = rbind(c(NA, 1L), c(1L, 2L)), root = "NA"),
    list(edge = cbind(example_edge, 99L), root = "1")
  )
  for (case in cases) {
    expect_output(print(tree_index(case$edge)), paste0("root ", case$root, ","), fixed = TRUE)
  }
})

test_that("a root that cannot be inferred is an R error asking for it", {
  cases <- list(
    list(edge = 1:4,
         message = "cannot infer the root: `edge` is not a matrix with two columns; pass `root`"),
    list(edge = matrix(1:3, ncol = 1),
         message = "cannot infer the root: `edge` is not a matrix with two columns; pass `root`"),
    list(edge = matrix(integer(), ncol = 2),
         message = "cannot infer the root of an edge matrix without rows; pass `root`"),
    list(edge = rbind(c(1, 2), c(2, 1)),
         message = "cannot infer the root: every id of column 1 of `edge` also occurs in column 2; pass `root`"),
    list(edge = rbind(c(1, 2), c(3, 4), c(3, 5)),
         message = "cannot infer the root: 2 ids of column 1 of `edge` never occur in column 2 (1, 3); pass `root`"),
    list(edge = cbind(1:7, 11:17),
         message = "cannot infer the root: 7 ids of column 1 of `edge` never occur in column 2 (1, 2, 3, 4, 5, ...); pass `root`")
  )
  for (case in cases) {
    expect_error(tree_index(case$edge), case$message, fixed = TRUE, class = "dendrokit_error")
  }
})

test_that("a given root is used as it is, and the routine judges the arguments", {
  expect_output(print(tree_index(example_edge, root = 2)), "root 2,", fixed = TRUE)
  expect_identical(descendants(tree_index(example_edge, 2), 2), c(2L, 5L, 4L))
  expect_error(tree_index(1:4, root = 1), "Not a matrix.", fixed = TRUE, class = "Rcpp::not_a_matrix")
  expect_error(
    tree_index(example_edge, root = "a"),
    "Not compatible with requested type: [type=character; target=integer].",
    fixed = TRUE, class = "Rcpp::not_compatible"
  )
})

test_that("a phylo object gives the index of its edge matrix and root tips + 1", {
  expect_identical(
    all_answers(tree_index(example_phylo), 1:5),
    all_answers(tree_index(example_phylo$edge, root = 4L), 1:5)
  )
  expect_output(print(tree_index(example_phylo, root = 5)), "root 5,", fixed = TRUE)
})

test_that("a phylo object without an edge matrix or tips is an R error", {
  cases <- list(
    list(phylo = structure(list(tip.label = "a"), class = "phylo"),
         message = "the phylo object has no `edge` matrix"),
    list(phylo = structure(list(edge = 1:2, tip.label = "a"), class = "phylo"),
         message = "the phylo object has no `edge` matrix"),
    list(phylo = structure(1:4, class = "phylo"),
         message = "the phylo object has no `edge` matrix"),
    list(phylo = structure(list(edge = example_phylo$edge), class = "phylo"),
         message = "the phylo object has no `tip.label` to count its tips by; pass `root`")
  )
  for (case in cases) {
    expect_error(tree_index(case$phylo), case$message, fixed = TRUE, class = "dendrokit_error")
  }
})

test_that("an ape tree is indexed as ape numbers it", {
  skip_if_not_installed("ape")
  withr::local_seed(11)
  phylo <- ape::rtree(40)
  tree <- tree_index(phylo)
  pairs <- subset(expand.grid(from = 1:40, to = c(3L, 17L, 40L)), from != to)
  expect_identical(
    common_ancestor(tree, pairs$from, pairs$to),
    mapply(function(from, to) as.integer(ape::getMRCA(phylo, c(from, to))), pairs$from, pairs$to)
  )
  expect_identical(node_path(tree, pairs$from, pairs$to), mapply(ape::nodepath, pairs$from, pairs$to,
                                                                 MoreArgs = list(phy = phylo), SIMPLIFY = FALSE))
  expect_setequal(descendants(tree, 41L, max_id = 40L), 1:40)
})

test_that("a tree index prints its size, root and id range", {
  cases <- list(
    list(tree = tree_index(example_edge),
         output = c("<dendrokit tree index>", "6 nodes, 5 edges, root 1, ids 1 to 6")),
    list(tree = tree_index(rbind(c(100000, 250000)), root = 100000),
         output = c("<dendrokit tree index>", "2 nodes, 1 edge, root 100000, ids 100000 to 250000")),
    list(tree = tree_index(matrix(integer(), ncol = 2), root = -3L),
         output = c("<dendrokit tree index>", "1 node, 0 edges, root -3, ids -3 to -3")),
    list(tree = tree_index(cbind(1L, 2:1002)),
         output = c("<dendrokit tree index>", "1,002 nodes, 1,001 edges, root 1, ids 1 to 1002"))
  )
  for (case in cases) {
    expect_identical(capture.output(printed <- print(case$tree)), case$output)
    expect_identical(printed, case$tree)
  }
})

test_that("tree_handle() gives the native handle and refuses other objects", {
  tree <- tree_index(example_edge)
  handle <- tree_handle(tree)
  expect_identical(typeof(handle), "externalptr")
  expect_identical(.Call(dendrokit:::`_dendrokit_rcpp_getMRCA`, handle, 4L, 6L), 1L)
  not_trees <- list(list(value = handle, class = "externalptr"), list(value = example_edge, class = "matrix"),
                    list(value = NULL, class = "NULL"), list(value = list(), class = "list"))
  for (case in not_trees) {
    expect_error(
      tree_handle(case$value),
      sprintf("`tree` must be a tree index made by tree_index(), not an object of class \"%s\"", case$class),
      fixed = TRUE, class = "dendrokit_error"
    )
  }
})

test_that("a saved and restored index is rebuilt once, without the ids it learnt", {
  tree <- tree_index(example_edge)
  copy <- tree
  expect_identical(common_ancestor(copy, 99, 4), 0L)
  expect_identical(node_path(tree, 99, 4), c(99L, 0L, 1L, 2L, 4L))

  restore <- list(
    serialize = function(x) unserialize(serialize(x, NULL)),
    saveRDS = function(x) {
      file <- tempfile(fileext = ".rds")
      on.exit(unlink(file))
      saveRDS(x, file)
      readRDS(file)
    }
  )
  for (roundtrip in restore) {
    restored <- roundtrip(tree)
    expect_true(identical(restored$handle, methods::new("externalptr")))
    handle <- tree_handle(restored)
    expect_false(identical(handle, methods::new("externalptr")))
    expect_identical(tree_handle(restored), handle)
    expect_identical(all_answers(restored, 1:6), all_answers(tree_index(example_edge), 1:6))
    expect_error(node_path(restored, 99, 4), "Node 'from' (99) not found in tree structure",
                 fixed = TRUE, class = "Rcpp::exception")
  }
})
