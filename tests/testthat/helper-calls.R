# Direct calls of the native routines, so that these tests see exactly
# what the routines do, without any R-level checks in front of them.
call_build_tree <- function(edge, root) {
  .Call(dendrokit:::`_dendrokit_rcpp_buildTree`, edge, root)
}
call_mrca <- function(tree, node1, node2) {
  .Call(dendrokit:::`_dendrokit_rcpp_getMRCA`, tree, node1, node2)
}
call_node_path <- function(tree, from, to) {
  .Call(dendrokit:::`_dendrokit_rcpp_nodepathFast`, tree, from, to)
}
call_descendants <- function(tree, node, maxId) {
  .Call(dendrokit:::`_dendrokit_rcpp_getDescendantsFast`, tree, node, maxId)
}
call_non_descendants <- function(tree, node, maxId) {
  .Call(dendrokit:::`_dendrokit_rcpp_getNonDescendantsFast`, tree, node, maxId)
}
call_common_ancestor_of_sets <- function(tree, sets) {
  .Call(dendrokit:::`_dendrokit_rcpp_getMRCAOfSets`, tree, sets)
}
call_is_ancestor <- function(tree, ancestor, node) {
  .Call(dendrokit:::`_dendrokit_rcpp_getAncestryOfPairs`, tree, ancestor, node)
}
call_ancestors <- function(tree, nodes) {
  .Call(dendrokit:::`_dendrokit_rcpp_getAncestors`, tree, nodes)
}
call_clade_sizes <- function(tree, nodes, tips_only) {
  .Call(dendrokit:::`_dendrokit_rcpp_getCladeSizes`, tree, nodes, tips_only)
}
call_node_distances <- function(tree, a, b, edge = NULL, edge_length = NULL) {
  .Call(dendrokit:::`_dendrokit_rcpp_getNodeDistances`, tree, a, b, edge, edge_length)
}
call_children <- function(tree, nodes) {
  .Call(dendrokit:::`_dendrokit_rcpp_getChildren`, tree, nodes)
}
call_parents <- function(tree, nodes) {
  .Call(dendrokit:::`_dendrokit_rcpp_getParents`, tree, nodes)
}
call_node_depths <- function(tree, nodes, edge = NULL, edge_length = NULL) {
  .Call(dendrokit:::`_dendrokit_rcpp_getNodeDepths`, tree, nodes, edge, edge_length)
}
call_is_monophyletic <- function(tree, sets) {
  .Call(dendrokit:::`_dendrokit_rcpp_isMonophyletic`, tree, sets)
}
call_keep_tips <- function(tree, tips, edge = NULL, edge_length = NULL) {
  .Call(dendrokit:::`_dendrokit_rcpp_keepTips`, tree, tips, edge, edge_length)
}

# An integer edge matrix from (parent, child) pairs, one row per pair.
edge_rows <- function(...) {
  rows <- rbind(...)
  storage.mode(rows) <- "integer"
  rows
}
no_edges <- matrix(integer(0), nrow = 0, ncol = 2)

# Root 1; depths 1: 0; 2 and 3: 1; 4, 5 and 6: 2.
small_tree_edges <- edge_rows(c(1, 2), c(1, 3), c(2, 4), c(2, 5), c(3, 6))
# Root 10; the child list of 10 is 3, 11, 4 and that of 11 is 1, 2.
subtree_walk_edges <- edge_rows(c(10, 3), c(10, 11), c(11, 1), c(11, 2), c(10, 4))

# Matrices that must give the same answers as `edge`: with a column that the
# build ignores, and with a row whose far-apart ids keep the tree's ids from
# being stored as one compact range (and touch no id of the tree).
same_tree_layouts <- function(edge) {
  list(
    plain = edge,
    extra_column = cbind(edge, rep(7L, nrow(edge))),
    sparse_ids = rbind(edge, c(.Machine$integer.max, -.Machine$integer.max))
  )
}

# A chain 1 -> 2 -> ... -> n; with a million nodes it is deeper than a walk
# that recursed on the machine stack could go.
chain_edges <- function(n) cbind(seq_len(n - 1L), seq_len(n)[-1L])

# An external pointer that the build did not make.
foreign_pointer <- function() {
  pointer <- getNativeSymbolInfo("_dendrokit_rcpp_getMRCA", "dendrokit")$address
  attributes(pointer) <- NULL
  pointer
}

# A handle as it comes back after saving: same type, null address.
reloaded_handle <- function() {
  unserialize(serialize(call_build_tree(small_tree_edges, 1L), NULL))
}

# What a call gives: its value, or the first class and the message of its
# error, so that tables can hold answers and errors side by side.
routine_outcome <- function(object) {
  tryCatch(object, error = function(condition) paste0(class(condition)[1], ": ", conditionMessage(condition)))
}

# The node-path query's message for an id without a depth; `id` as printed.
node_not_found <- function(side, id) {
  sprintf("Rcpp::exception: Node '%s' (%s) not found in tree structure", side, id)
}

# One question put to a handle, named `tree` in `call`, and its expected
# outcome (see routine_outcome). Probes of a list are asked in order, on the
# same handle, so a probe sees what earlier ones inserted.
probe <- function(call, expected) {
  list(call = substitute(call), env = parent.frame(), expected = expected)
}
expect_probes <- function(tree, probes, label) {
  for (asked in probes) {
    expect_identical(
      routine_outcome(eval(asked$call, list(tree = tree), asked$env)),
      asked$expected,
      label = paste(label, deparse(asked$call))
    )
  }
}

# Every condition the routines raise has the C++ type's name first, then the
# classes that the Rcpp frame adds. Compared in one go, so that a failure shows
# class and message side by side.
expect_routine_error <- function(object, message, class = "Rcpp::exception") {
  condition <- tryCatch({
    object
    NULL
  }, error = identity)
  outcome <- if (is.null(condition)) {
    "no error"
  } else {
    list(class = class(condition), message = conditionMessage(condition))
  }
  expect_identical(
    outcome,
    list(class = c(class, "C++Error", "error", "condition"), message = message),
    label = deparse(substitute(object))
  )
}

# Direct calls of the batch routines.
call_mrca_pairs <- function(tree, node1, node2) {
  .Call(dendrokit:::`_dendrokit_rcpp_getMRCAOfPairs`, tree, node1, node2)
}
call_nodepath_pairs <- function(tree, from, to) {
  .Call(dendrokit:::`_dendrokit_rcpp_getNodePathsOfPairs`, tree, from, to)
}
call_descendants_of_nodes <- function(tree, nodes, maxId) {
  .Call(dendrokit:::`_dendrokit_rcpp_getDescendantsOfNodes`, tree, nodes, maxId)
}
call_tips_of_nodes <- function(tree, nodes, maxId) {
  .Call(dendrokit:::`_dendrokit_rcpp_getTipsOfNodes`, tree, nodes, maxId)
}

# Each case's `call` fails with a "dendrokit_error" carrying `message`, and
# with the user's call as its call.
expect_dendrokit_errors <- function(cases, env = parent.frame()) {
  for (case in cases) {
    error <- expect_error(eval(case$call, env), case$message, fixed = TRUE, class = "dendrokit_error")
    expect_identical(conditionCall(error), case$call)
  }
}

# Direct calls of the routines that serve the package's R functions.
call_check_whole_number_ids <- function(values) {
  .Call(dendrokit:::`_dendrokit_rcpp_checkWholeNumberIds`, values)
}
call_summarize_index <- function(tree) {
  .Call(dendrokit:::`_dendrokit_rcpp_summarizeIndex`, tree)
}
call_build_label_table <- function(tip_labels, node_labels) {
  .Call(dendrokit:::`_dendrokit_rcpp_buildLabelTable`, tip_labels, node_labels)
}
call_match_text_ids <- function(table, texts) {
  .Call(dendrokit:::`_dendrokit_rcpp_matchTextIds`, table, texts)
}

# ((t1, t2), t3) in ape's numbering: tips 1 to 3, root 4, inner node 5.
example_phylo <- structure(
  list(edge = rbind(c(4L, 5L), c(5L, 1L), c(5L, 2L), c(4L, 3L)),
       tip.label = c("t1", "t2", "t3"), Nnode = 2L),
  class = "phylo"
)

# How many seeded cases a test draws: fewer under valgrind, where every call
# is some fifty times slower (tools/check-valgrind.sh sets the variable).
case_count <- function(full, under_valgrind) {
  if (nzchar(Sys.getenv("DENDROKIT_UNDER_VALGRIND"))) under_valgrind else full
}
