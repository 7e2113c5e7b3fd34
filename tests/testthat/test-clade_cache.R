lengths_of_small_tree <- c(1, 2, 0.5, 0.25, 4)  # to 2, 3, 4, 5, 6

test_that("root distances sum the lengths of the tree's rows, each to its child", {
  tree <- call_build_tree(small_tree_edges, 1L)
  expect_identical(
    call_node_distances(tree, c(4L, 4L, 1L, 6L, 2L), c(5L, 6L, 4L, 6L, 4L), small_tree_edges, lengths_of_small_tree),
    c(0.75, 7.5, 1.5, 0, 0.5)
  )
  # Integer lengths are converted.
  tree <- call_build_tree(small_tree_edges, 1L)
  expect_identical(call_node_distances(tree, 4L, 6L, small_tree_edges, 1:5), 11)
})

test_that("rows outside the tree are not read, and a missing length in it is kept, for the sums across it", {
  # Rows to 9 (unreached) and to 1 (the root's own row) carry NA.
  edge <- edge_rows(c(1, 2), c(8, 9), c(7, 1))
  tree <- call_build_tree(edge, 1L)
  expect_identical(call_node_distances(tree, 1L, 2L, edge, c(3, NA, NA)), 3)

  tree <- call_build_tree(small_tree_edges, 1L)
  expect_identical(call_node_distances(tree, c(1L, 1L, 5L), c(2L, 4L, 4L), small_tree_edges, c(1, 2, NaN, 4, 5)),
                   c(1, NaN, NaN))

  tree <- call_build_tree(small_tree_edges, 1L)
  expect_identical(
    routine_outcome(call_node_distances(tree, 1L, 2L, small_tree_edges[1:4, ], lengths_of_small_tree)),
    "Rcpp::exception: 5 edge lengths for 4 edge rows: expected one per row"
  )
})

test_that("totals are computed once per index and kept through later inserts", {
  tree <- call_build_tree(small_tree_edges, 1L)
  expect_identical(call_node_distances(tree, 1L, 6L, small_tree_edges, lengths_of_small_tree), 6)
  expect_identical(call_clade_sizes(tree, 1L, TRUE), 3L)
  call_mrca(tree, 99L, 4L)
  # Cached: other lengths and edges are no longer read.
  expect_identical(call_node_distances(tree, 1L, 6L, NULL, rep(0, 5)), 6)
  expect_identical(call_clade_sizes(tree, c(1L, 3L), TRUE), c(3L, 1L))
  # Each index has its own.
  expect_identical(call_node_distances(call_build_tree(small_tree_edges, 1L), 1L, 6L, small_tree_edges, rep(1, 5)), 2)
})

test_that("an edge matrix without a child column is refused before it is read", {
  tree <- call_build_tree(small_tree_edges, 1L)
  expect_identical(
    routine_outcome(call_node_distances(tree, 1L, 2L, small_tree_edges[, 1, drop = FALSE], lengths_of_small_tree)),
    "Rcpp::exception: the edge matrix has 1 column(s): expected a parent and a child column"
  )
})
