# The pruning routines themselves: what they answer, and the order of their
# checks. ((1,2)7,(3,4,5)8)6 in ape's numbering, and the same tree with its
# ids moved out of ape's numbering.
pruning_edges <- edge_rows(c(6, 7), c(7, 1), c(7, 2), c(6, 8), c(8, 3), c(8, 4), c(8, 5))
call_drop_tips <- function(tree, tips, edge = NULL, edge_length = NULL) {
  .Call(dendrokit:::`_dendrokit_rcpp_dropTips`, tree, tips, edge, edge_length)
}
call_extract_clade <- function(tree, node, edge = NULL, edge_length = NULL) {
  .Call(dendrokit:::`_dendrokit_rcpp_extractClade`, tree, node, edge, edge_length)
}

test_that("the routines answer the parts of the cut tree, or NULL for the tree itself", {
  tree <- call_build_tree(pruning_edges, 6L)
  lengths <- c(1, 2, 3, 4, 5, 6, 7)
  kept <- call_keep_tips(tree, c(4L, 1L, 4L), pruning_edges, lengths)
  expect_identical(kept[names(kept) != "handle"],
                    list(edge = edge_rows(c(3, 1), c(3, 2)), edge_length = c(3, 10), ids = c(1L, 4L, 6L),
                         tip_count = 2L, tree_tips = 5L, ape_numbered = TRUE))
  expect_identical(call_drop_tips(tree, c(1L, 2L))$edge, edge_rows(c(4, 1), c(4, 2), c(4, 3)))
  expect_identical(call_extract_clade(tree, 8L)$ids, c(3L, 4L, 5L, 8L))
  expect_identical(call_extract_clade(tree, 2L)[c("edge", "ids", "tip_count")],
                   list(edge = matrix(integer(0), 0, 2), ids = 2L, tip_count = 1L))
  expect_null(call_keep_tips(tree, 1:5))
  expect_null(call_drop_tips(tree, integer(0)))
  expect_null(call_extract_clade(tree, 6L))

  # Ids out of ape's numbering: tips in pre-order, children in row order.
  moved <- pruning_edges + 100L
  expect_identical(call_keep_tips(call_build_tree(moved, 106L), c(105L, 101L, 103L))[c("ids", "ape_numbered")],
                   list(ids = c(101L, 103L, 105L, 106L, 108L), ape_numbered = FALSE))
})

test_that("the cut's index answers as the index built from its edge rows", {
  tree <- call_build_tree(pruning_edges, 6L)
  cuts <- list(call_keep_tips(tree, c(1L, 3L, 4L)), call_drop_tips(tree, 5L), call_drop_tips(tree, c(1L, 2L, 3L)),
               call_extract_clade(tree, 8L), call_extract_clade(tree, 2L))
  # Deeper cuts of a tree with nodes of two to four children, whose ids
  # are out of pre-order.
  withr::local_seed(20261220)
  shuffled <- sample.int(30L)
  wide_edges <- edge_rows(cbind(shuffled[c(1L, 1L, 1L, 2L, 2L, 3L, 3L, 3L, 3L, 4L, 4L, 6L, 6L, 6L)],
                                shuffled[2:15]))
  wide <- call_build_tree(wide_edges, shuffled[[1]])
  wide_tips <- setdiff(wide_edges[, 2], wide_edges[, 1])
  for (size in c(2L, 4L, 6L)) {
    chosen <- sample(wide_tips, size)
    cuts <- c(cuts, list(call_keep_tips(wide, chosen), call_drop_tips(wide, chosen)))
  }
  for (cut in cuts) {
    root <- if (length(cut$ids) == 1L) 1L else cut$tip_count + 1L
    built <- call_build_tree(cut$edge, root)
    nodes <- seq_along(cut$ids)
    pairs <- expand.grid(a = nodes, b = nodes)
    for (index in list(cut$handle, built)) expect_identical(typeof(index), "externalptr")
    expect_identical(call_node_depths(cut$handle, nodes), call_node_depths(built, nodes))
    expect_identical(call_parents(cut$handle, nodes), call_parents(built, nodes))
    expect_identical(call_children(cut$handle, nodes), call_children(built, nodes))
    expect_identical(call_mrca_pairs(cut$handle, pairs$a, pairs$b), call_mrca_pairs(built, pairs$a, pairs$b))
    expect_identical(call_descendants(cut$handle, root, 100L), call_descendants(built, root, 100L))
    expect_identical(.Call(dendrokit:::`_dendrokit_rcpp_summarizeIndex`, cut$handle),
                     .Call(dendrokit:::`_dendrokit_rcpp_summarizeIndex`, built))
  }
})

test_that("a cut's tip labels are those R's subset gives, natively for a plain character vector", {
  call_cut_tip_labels <- function(labels, ids) .Call(dendrokit:::`_dendrokit_rcpp_cutTipLabels`, labels, ids)
  labels <- c("a", NA, "caf\u00e9", "d")
  expect_identical(call_cut_tip_labels(labels, c(1L, 2L, 3L)), labels[1:3])
  expect_identical(call_cut_tip_labels(labels, integer(0)), character(0))
  expect_identical(call_cut_tip_labels(labels, c(4, 1)), labels[c(4, 1)])
  # Left to R's subset: names, a label vector, ids that are no positions.
  for (args in list(list(c(x = "a"), 1L), list(stored_labels(labels), 1L), list(labels, 5L), list(labels, 0L),
                    list(labels, NA_integer_))) {
    expect_null(do.call(call_cut_tip_labels, args))
  }
  expect_error(call_cut_tip_labels(1:3, 1L), "target=character")
})

test_that("the index is checked first, then each id in order, then the set, then the lengths", {
  tree <- call_build_tree(pruning_edges, 6L)
  cases <- list(
    list(call = quote(call_keep_tips(call_build_tree(rbind(pruning_edges, c(9L, 10L)), 6L), 99L)),
         outcome = "dendrokit::Refusal: the index is not a tree: its edge rows, indexed with check = FALSE, form none, so it has no subtrees to take"),
    list(call = quote(call_keep_tips(tree, c(7L, 99L))), outcome = "dendrokit::Refusal: node 7 is not a tip: it has children"),
    list(call = quote(call_keep_tips(tree, c(99L, 7L))), outcome = "dendrokit::Refusal: node 99 is not in the tree"),
    list(call = quote(call_keep_tips(tree, integer(0), NULL, "not lengths")),
         outcome = "dendrokit::Refusal: no tip to keep: a tree needs at least one"),
    list(call = quote(call_keep_tips(tree, 1:2, pruning_edges, c(1, 1))),
         outcome = "Rcpp::exception: 2 edge lengths for 7 edge rows: expected one per row"),
    list(call = quote(call_extract_clade(tree, NA_integer_)), outcome = "dendrokit::Refusal: node NA is not in the tree"),
    list(call = quote(call_keep_tips(foreign_pointer(), 1L)),
         outcome = "Rcpp::exception: external pointer is not a tree index made by dendrokit")
  )
  for (case in cases) expect_identical(routine_outcome(eval(case$call)), case$outcome, label = deparse(case$call))
})

test_that("sums climbed edge by edge, before the root distances exist, are the sums made from them", {
  # A spine of inner nodes 1001 to 1019 with tips 1 to 20 down it, whose
  # lengths cancel (the paired sums prove nothing there) beside ordinary
  # ones, and 200 more tips on the root, so that these climbs stay below a
  # quarter of the tree.
  spine <- 1001:1019
  edge <- rbind(cbind(spine[-19], spine[-1]), cbind(spine, 1:19), c(1019L, 20L), cbind(1001L, 21:220))
  storage.mode(edge) <- "integer"
  lengths <- c(rep(c(1e16, 1, -1e16, 0.1), length.out = 18), seq(0.5, 10, length.out = 20), rep(1, 200))
  cases <- list(depths = function(tree) call_node_depths(tree, c(20L, 5L, 1010L, 1001L), edge, lengths),
                kept = function(tree) call_keep_tips(tree, c(2L, 11L, 20L), edge, lengths)$edge_length,
                dropped = function(tree) call_drop_tips(tree, c(3L, 4L, 20L, 21:220), edge, lengths)$edge_length)
  for (case in names(cases)) {
    climbed <- cases[[case]](call_build_tree(edge, 1001L))
    summed <- call_build_tree(edge, 1001L)
    call_node_distances(summed, 1:20, 20:1, edge, lengths)
    expect_identical(climbed, cases[[case]](summed), info = case)
  }
})
