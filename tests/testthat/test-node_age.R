test_that("node_age() gives ape's branching times of inner nodes, and heights above the youngest tip", {
  skip_if_not_installed("ape")
  withr::local_seed(3)
  for (phylo in list(ape::rcoal(12), ape::rtree(9), ape::rcoal(2))) {
    tree <- tree_index(phylo)
    inner <- length(phylo$tip.label) + seq_len(phylo$Nnode)
    depths <- ape::node.depth.edgelength(phylo)
    expect_equal(node_age(tree, seq_along(depths)), max(depths) - depths)
    if (ape::is.ultrametric(phylo)) expect_equal(node_age(tree, inner), unname(ape::branching.times(phylo)))
  }
  # Tips sampled at different times: the youngest is at height 0.
  tree <- read_tree(text = "((a:1,b:3)x:2,c:1)r;")
  expect_identical(node_age(tree, c("a", "b", "c", "x", "r")), c(2, 0, 4, 3, 5))
})

test_that("a tree without lengths has no ages", {
  tree <- read_tree(text = "((a,b),c);")
  expect_dendrokit_errors(list(
    list(call = quote(node_age(tree, 4)), message = "the tree has no edge lengths")
  ))
})
