# Root 1; depths 1: 0; 2 and 3: 1; 4, 5 and 6: 2 (small_tree_edges).

query_error <- function(message) paste0("dendrokit::Refusal: ", message)

test_that("each lineage routine answers over whole vectors on a proper tree", {
  expect_probes(call_build_tree(small_tree_edges, 1L), list(
    probe(call_common_ancestor_of_sets(tree, list(4:5, c(4L, 6L), 4L, c(4L, 2L), c(6L, 1L, 5L))), c(2L, 1L, 4L, 2L, 1L)),
    probe(call_common_ancestor_of_sets(tree, list()), integer(0)),
    probe(call_is_ancestor(tree, c(2L, 2L, 2L, 1L, 4L, 3L), c(4L, 5L, 6L, 6L, 4L, 1L)), c(TRUE, TRUE, FALSE, TRUE, TRUE, FALSE)),
    probe(call_ancestors(tree, c(4L, 6L, 1L)), list(c(2L, 1L), c(3L, 1L), integer(0))),
    probe(call_clade_sizes(tree, 1:6, TRUE), c(3L, 2L, 1L, 1L, 1L, 1L)),
    probe(call_clade_sizes(tree, 1:6, FALSE), c(6L, 3L, 2L, 1L, 1L, 1L)),
    probe(call_node_distances(tree, c(4L, 4L, 4L, 1L, 6L), c(5L, 6L, 4L, 6L, 2L)), c(2L, 4L, 0L, 2L, 3L))
  ), "small tree")
})

test_that("pairs are recycled, an empty vector gives an empty answer, ids are coerced", {
  expect_probes(call_build_tree(small_tree_edges, 1L), list(
    probe(call_is_ancestor(tree, 2L, 4:6), c(TRUE, TRUE, FALSE)),
    probe(call_is_ancestor(tree, c(1L, 3L, 2L, 5L), c(6L, 6L)), c(TRUE, TRUE, FALSE, FALSE)),
    probe(call_is_ancestor(tree, integer(0), 1:3), logical(0)),
    probe(call_node_distances(tree, 1:6, 1L), c(0L, 1L, 1L, 2L, 2L, 2L)),
    probe(call_node_distances(tree, 1:3, integer(0)), integer(0)),
    probe(call_node_distances(tree, 1L, integer(0), small_tree_edges, rep(1, 5)), numeric(0)),
    probe(call_ancestors(tree, integer(0)), list()),
    probe(call_clade_sizes(tree, integer(0), TRUE), integer(0)),
    probe(call_clade_sizes(tree, NULL, TRUE),
          "Rcpp::not_compatible: Not compatible with requested type: [type=NULL; target=integer]."),
    probe(call_is_ancestor(tree, 2.9, c(TRUE, 4)), c(FALSE, TRUE)),
    probe(call_common_ancestor_of_sets(tree, list(c(4, 5.5), TRUE)), c(2L, 1L)),
    probe(call_ancestors(tree, "4"),
          "Rcpp::not_compatible: Not compatible with requested type: [type=character; target=integer]."),
    probe(call_common_ancestor_of_sets(tree, list(4L, "x")),
          "Rcpp::not_compatible: Not compatible with requested type: [type=character; target=integer].")
  ), "recycling")
})

test_that("ids outside the tree are refused with a Refusal naming them, whatever the index holds", {
  cases <- list(
    list(edge = small_tree_edges, call = quote(call_is_ancestor(tree, 2L, 99L)),
         outcome = query_error("node 99 is not in the tree")),
    # 3 lies in the range of ids stored by offset but names no node.
    list(edge = edge_rows(c(1, 2), c(1, 5)), call = quote(call_clade_sizes(tree, 3L, TRUE)),
         outcome = query_error("node 3 is not in the tree")),
    # 4 has two parents: the ids above it still have one place each, but 4
    # has none, and the clade of 1 is no tree.
    list(edge = edge_rows(c(1, 2), c(1, 3), c(2, 4), c(3, 4)), call = quote(call_ancestors(tree, 2L)),
         outcome = list(1L)),
    list(edge = edge_rows(c(1, 2), c(1, 3), c(2, 4), c(3, 4)), call = quote(call_ancestors(tree, 4L)),
         outcome = query_error(
           "node 4 cannot be placed: the index is not a tree, as node 4 is the child of more than one edge row")),
    list(edge = edge_rows(c(1, 2), c(1, 3), c(2, 4), c(3, 4)), call = quote(call_clade_sizes(tree, 1L, TRUE)),
         outcome = query_error("the clade of node 1 is not a tree: node 4 in it is the child of more than one edge row")),
    list(edge = edge_rows(c(1, 2), c(1, 3), c(2, 4), c(3, 4)), call = quote(call_clade_sizes(tree, 2:3, FALSE)),
         outcome = query_error("the clade of node 2 is not a tree: node 4 in it is the child of more than one edge row")),
    # A repeated row: 2 is listed twice under the root.
    list(edge = edge_rows(c(1, 2), c(1, 2)), call = quote(call_node_distances(tree, 2L, 1L)),
         outcome = query_error(
           "node 2 cannot be placed: the index is not a tree, as node 2 is the child of more than one edge row")),
    # A second parent the root does not reach, named by the later row.
    list(edge = edge_rows(c(1, 2), c(2, 3), c(9, 3)), call = quote(call_is_ancestor(tree, 1L, 3L)),
         outcome = query_error(
           "node 3 cannot be placed: the index is not a tree, as node 3 is the child of more than one edge row")),
    # 5 and 6 are each other's parent, out of the root's reach.
    list(edge = edge_rows(c(1, 2), c(5, 6), c(6, 5)), call = quote(call_ancestors(tree, 6L)),
         outcome = query_error("node 6 is not in the tree: the root does not reach it")),
    list(edge = edge_rows(c(1, 2), c(7, 8)), call = quote(call_common_ancestor_of_sets(tree, list(1:2, c(2L, 7L)))),
         outcome = query_error("node 7 is not in the tree: the root does not reach it")),
    # The root's own row, from an id the root does not reach.
    list(edge = edge_rows(c(9, 1), c(1, 2)), call = quote(call_is_ancestor(tree, 9L, 2L)),
         outcome = query_error("node 9 is not in the tree: the root does not reach it")),
    list(edge = small_tree_edges, call = quote(call_common_ancestor_of_sets(tree, list(1L, integer(0), 99L))),
         outcome = query_error("node set 2 is empty: a common ancestor needs at least one node"))
  )
  for (case in cases) {
    tree <- call_build_tree(case$edge, 1L)
    expect_identical(routine_outcome(eval(case$call)), case$outcome, label = deparse(case$call))
  }
})

test_that("refusals come after the handle tests, pair by pair, the first id of a pair first", {
  tree <- call_build_tree(small_tree_edges, 1L)
  expect_probes(tree, list(
    probe(call_is_ancestor(tree, c(1L, 98L), c(97L, 99L)), query_error("node 97 is not in the tree")),
    probe(call_node_distances(tree, c(1L, 98L), c(2L, 99L)), query_error("node 98 is not in the tree")),
    probe(call_ancestors(tree, c(4L, 99L, 98L)), query_error("node 99 is not in the tree")),
    probe(call_clade_sizes(tree, c(4L, 98L), TRUE), query_error("node 98 is not in the tree")),
    probe(call_common_ancestor_of_sets(tree, list(c(1L, 97L), 98L)), query_error("node 97 is not in the tree"))
  ), "check order")
  expect_routine_error(call_is_ancestor(reloaded_handle(), 99L, 1L), "external pointer is not valid")
  expect_routine_error(call_ancestors(foreign_pointer(), 99L), "external pointer is not a tree index made by dendrokit")
  expect_routine_error(
    call_clade_sizes(1L, 99L, TRUE), "Expecting an external pointer: [type=integer].", "Rcpp::not_compatible"
  )
})

test_that("ids the pairwise common ancestor inserted are refused, and the tree's answers do not change", {
  tree <- call_build_tree(small_tree_edges, 1L)
  before <- list(call_ancestors(tree, 1:6), call_node_distances(tree, 1:6, 6:1), call_clade_sizes(tree, 1:6, FALSE))
  # Inserts 99 under 0, and 0 as the root's parent.
  expect_identical(call_mrca(tree, 99L, 4L), 0L)
  expect_identical(
    routine_outcome(call_is_ancestor(tree, 99L, 4L)),
    query_error("node 99 is not in the tree: an earlier common_ancestor() call added it to the index, above the root")
  )
  expect_identical(routine_outcome(call_ancestors(tree, 0L)), query_error("node 0 is not in the tree"))
  expect_identical(
    list(call_ancestors(tree, 1:6), call_node_distances(tree, 1:6, 6:1), call_clade_sizes(tree, 1:6, FALSE)),
    before
  )
})

test_that("ids below 1 and NA are ordinary ids of the tree", {
  tree <- call_build_tree(edge_rows(c(0, -3), c(0, NA), c(NA, 5)), 0L)
  expect_identical(call_ancestors(tree, 5L), list(c(NA, 0L)))
  expect_identical(call_is_ancestor(tree, NA_integer_, c(5L, -3L)), c(TRUE, FALSE))
  expect_identical(call_common_ancestor_of_sets(tree, list(c(5L, -3L))), 0L)
  expect_identical(call_clade_sizes(tree, c(0L, NA), TRUE), c(2L, 1L))
})

test_that("lineage queries over a chain of a million nodes need no deep machine stack", {
  n <- 1e6L
  tree <- call_build_tree(chain_edges(n), 1L)
  expect_identical(call_ancestors(tree, n), list(rev(seq_len(n - 1L))))
  expect_identical(call_clade_sizes(tree, c(1L, n), FALSE), c(n, 1L))
  expect_identical(call_clade_sizes(tree, 1L, TRUE), 1L)
  expect_identical(call_is_ancestor(tree, c(1L, n, 500000L), c(n, 1L, 500001L)), c(TRUE, FALSE, TRUE))
  expect_identical(call_node_distances(tree, c(1L, 3L), c(n, 500000L)), c(n - 1L, 499997L))
  expect_identical(call_common_ancestor_of_sets(tree, list(c(n, 2L, 700000L))), 2L)
})

test_that("node sets must come as a list, refused before the handle is looked at", {
  expect_routine_error(call_common_ancestor_of_sets(1L, 4:5), "Expecting a list: [type=integer].", "Rcpp::not_compatible")
  expect_routine_error(
    call_common_ancestor_of_sets(call_build_tree(small_tree_edges, 1L), methods::getClass("numeric")),
    "Expecting a list: [type=S4].", "Rcpp::not_compatible"
  )
})

test_that("children and parents answer from the child lists and parent entries", {
  cases <- list(
    list(edge = small_tree_edges, call = quote(call_children(tree, 1:6)),
         outcome = list(2:3, 4:5, 6L, integer(0), integer(0), integer(0))),
    list(edge = small_tree_edges, call = quote(call_parents(tree, c(1:6, 4L))), outcome = c(NA, 1L, 1L, 2L, 2L, 3L, 2L)),
    list(edge = small_tree_edges, call = quote(call_children(tree, integer(0))), outcome = list()),
    list(edge = small_tree_edges, call = quote(call_children(tree, c(4L, 99L, 98L))),
         outcome = query_error("node 99 is not in the tree")),
    # Children in row order, whatever their ids; a repeated row lists its
    # child twice, and a child with two parents is still a child.
    list(edge = edge_rows(c(1, 9), c(1, 2), c(1, 5)), call = quote(call_children(tree, 1L)), outcome = list(c(9L, 2L, 5L))),
    list(edge = edge_rows(c(1, 2), c(1, 2)), call = quote(call_children(tree, 1L)), outcome = list(c(2L, 2L))),
    list(edge = edge_rows(c(1, 2), c(1, 3), c(2, 4), c(3, 4)), call = quote(call_children(tree, 2:3)),
         outcome = list(4L, 4L)),
    list(edge = edge_rows(c(1, 2), c(1, 3), c(2, 4), c(3, 4)), call = quote(call_parents(tree, 4L)),
         outcome = query_error(
           "node 4 cannot be placed: the index is not a tree, as node 4 is the child of more than one edge row")),
    # The root's own row, from an id the root does not reach: no parent.
    list(edge = edge_rows(c(9, 1), c(1, 2)), call = quote(call_parents(tree, 1:2)), outcome = c(NA, 1L)),
    list(edge = edge_rows(c(9, 1), c(1, 2)), call = quote(call_children(tree, 9L)),
         outcome = query_error("node 9 is not in the tree: the root does not reach it")),
    list(edge = edge_rows(c(1, 0), c(0, -3), c(0, NA), c(NA, 5)), call = quote(call_parents(tree, c(5L, NA, -3L))),
         outcome = c(NA, 0L, 0L)),
    list(edge = edge_rows(c(1, 0), c(0, -3), c(0, NA), c(NA, 5)), call = quote(call_children(tree, c(0L, NA))),
         outcome = list(c(-3L, NA), 5L))
  )
  for (case in cases) {
    tree <- call_build_tree(case$edge, 1L)
    expect_identical(routine_outcome(eval(case$call)), case$outcome, label = deparse(case$call))
  }

  # The root keeps no parent after the pairwise common ancestor inserted one.
  tree <- call_build_tree(small_tree_edges, 1L)
  expect_identical(call_mrca(tree, 99L, 4L), 0L)
  expect_identical(call_parents(tree, 1L), NA_integer_)
  expect_identical(
    routine_outcome(call_children(tree, 99L)),
    query_error("node 99 is not in the tree: an earlier common_ancestor() call added it to the index, above the root")
  )
})

test_that("each refusal reaches R with its kind beside the message; other errors carry none", {
  kind_of <- function(object) tryCatch({
    object
    "no error"
  }, error = function(condition) list(class = class(condition)[1], kind = condition$kind))
  two_parents <- call_build_tree(edge_rows(c(1, 2), c(1, 3), c(2, 4), c(3, 4)), 1L)
  unreached <- call_build_tree(edge_rows(c(1, 2), c(7, 8)), 1L)
  inserted <- call_build_tree(small_tree_edges, 1L)
  call_mrca(inserted, 99L, 4L)
  tree <- call_build_tree(small_tree_edges, 1L)
  checked_build <- function(edge, root) .Call(dendrokit:::`_dendrokit_rcpp_buildCheckedTree`, edge, root)
  refusals <- list(
    list(call = quote(call_parents(tree, 99L)), kind = "node_outside_tree"),
    list(call = quote(call_ancestors(inserted, 99L)), kind = "node_added_outside_tree"),
    list(call = quote(call_children(unreached, 8L)), kind = "node_unreached"),
    list(call = quote(call_is_ancestor(two_parents, 1L, 4L)), kind = "node_in_non_tree"),
    list(call = quote(call_clade_sizes(two_parents, 1L, TRUE)), kind = "clade_not_a_tree"),
    list(call = quote(call_common_ancestor_of_sets(tree, list(integer(0)))), kind = "empty_node_set"),
    list(call = quote(checked_build(edge_rows(c(1, 2)), 5L)), kind = "root_in_no_row"),
    list(call = quote(checked_build(edge_rows(c(1, 2), c(1, 2)), 1L)), kind = "child_of_several_rows"),
    list(call = quote(checked_build(edge_rows(c(1, 2), c(2, 1)), 1L)), kind = "root_is_child"),
    list(call = quote(checked_build(edge_rows(c(1, 2), c(5, 6), c(6, 5)), 1L)), kind = "rows_form_cycle"),
    list(call = quote(checked_build(edge_rows(c(1, 2), c(7, 8)), 1L)), kind = "rows_unreached")
  )
  for (case in refusals) {
    expect_identical(kind_of(eval(case$call)), list(class = "dendrokit::Refusal", kind = case$kind),
                     label = deparse(case$call))
  }
  expect_identical(kind_of(call_ancestors(tree, "4")), list(class = "Rcpp::not_compatible", kind = NULL))
  expect_identical(kind_of(call_ancestors(reloaded_handle(), 4L)), list(class = "Rcpp::exception", kind = NULL))
})
