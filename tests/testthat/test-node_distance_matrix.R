test_that("node_distance_matrix() gives ape's cophenetic distances of the tips asked, in their order", {
  skip_if_not_installed("ape")
  withr::local_seed(1)
  for (shape in names(phylos <- diversity_phylos())) {
    phy <- phylos[[shape]]
    all_tips <- ape::cophenetic.phylo(phy)
    picked <- sample(phy$tip.label, 12)
    cases <- list(some = picked, repeated = c(picked[1:3], picked[2]), one = picked[1], all = phy$tip.label)
    for (case in names(cases)) {
      tips <- cases[[case]]
      expect_equal(node_distance_matrix(phy, tips), all_tips[tips, tips, drop = FALSE], label = paste(shape, case))
    }
    ids <- match(picked, phy$tip.label)
    expect_equal(node_distance_matrix(tree_index(phy), ids), all_tips[picked, picked], label = paste(shape, "by id"))
  }
})

test_that("node_distance_matrix() sums as node_distance() does, names ids without labels, keeps missing lengths", {
  # Lengths of every size that cancel, which node_distance() sums exactly.
  edge <- rbind(c(1, 2), c(2, 3), c(3, 4), c(3, 5), c(1, 6), c(2, 7))
  tree <- tree_index(edge, edge_length = c(1e300, 1, 2^-60, 1, -1e300, -1))
  tips <- c(4, 5, 6, 7)
  pairs <- expand.grid(a = tips, b = tips)
  expected <- matrix(node_distance(tree, pairs$a, pairs$b, lengths = TRUE), 4, dimnames = list(tips, tips))
  expect_identical(node_distance_matrix(tree, tips), expected)
  missing <- read_tree(text = "((a:1,b)x:2,c:3);")
  distances <- node_distance_matrix(missing, c("a", "b", "c"))
  expect_identical(distances[c(2, 3, 6)], c(NaN, 6, NaN))
})

test_that("node_distance_matrix() refuses inner nodes and trees without lengths", {
  tree <- read_tree(text = "((a:1,b:2)x:3,c:4);")
  expect_error(node_distance_matrix(tree, c("a", "x")), "node 5 is not a tip", class = "dendrokit_error")
  expect_error(node_distance_matrix(read_tree(text = "((a,b),c);"), "a"), "the tree has no edge lengths",
               class = "dendrokit_error")
})
