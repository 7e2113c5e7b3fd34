#' Cut a tree down to some of its tips
#'
#' `keep_tips()` gives the tree that `tips` induce: the tips, and the nodes
#' where the paths between them meet, each joined to the nearest such node
#' above it by one edge, whose length is the sum of the lengths of the
#' edges it stands for; nodes left with one child go. `drop_tips()` gives
#' the tree the other tips induce, and `extract_clade()` the subtree of
#' `node` as a tree of its own. They give the trees that
#' [ape::keep.tip()], [ape::drop.tip()] and [ape::extract.clade()] give,
#' with ape's numbering, edge order and labels, as a new tree index that
#' every query, [write_tree()] and [as_phylo()] take.
#'
#' @section Numbering:
#' The result is numbered as ape numbers it: its tips 1 to k in the order of
#' their ids in `tree`, its root k + 1, its other nodes after that in
#' pre-order (children in the order of their edge rows), or, when the cut
#' removed no node (the root is kept and every edge of the result is an
#' edge of `tree`), in the order of their ids, as ape does. Its edge rows
#' are in pre-order. Kept nodes keep their labels. An index whose ids are
#' not ape's numbering (such as one built from the edge list of a
#' taxonomy) is cut as ape would cut `as_phylo(tree)`: its tips are
#' numbered in pre-order, and a node without a label is labelled with its
#' id in `tree`, so that no id is lost.
#'
#' @section The root edge:
#' When `tree` has a root edge (`tree$root_edge`), the result has one too:
#' the edges from the top of the tree's root edge down to the result's root
#' form one edge once the nodes of one child on the way have gone, so its
#' length is the tree's root edge plus the distance from the tree's root to
#' the result's root (by [node_depth()], then one addition). A tree without
#' a root edge gives a result without one. Here ape differs: it keeps the
#' old root edge's length on the new root, whatever lay between.
#'
#' @section Missing lengths:
#' An edge of the result that is an edge of `tree` keeps its length, missing
#' or not. One that stands for several has their sum, which is missing
#' where one of them is: `NA` where one is R's `NA`, otherwise `NaN` (as
#' [read_tree()] reads a length that the text leaves out), whatever their
#' order; the root edge of the result (above) is summed so too. Lengths
#' that no edge of the result stands for play no part, so a missing length
#' is never an error here. ape's sums give the same, by R's arithmetic,
#' except where `NA` and `NaN` meet in one sum, where R leaves open which
#' of them comes out. [write_tree()] writes `NA` as `NA` and leaves `NaN`
#' out.
#'
#' @section Where ape differs:
#' - A single tip (kept, left by `drop_tips()`, or a tip given to
#'   `extract_clade()`) gives a tree of one node, that tip, with its label as
#'   tip label: [write_tree()] writes it `a;`, and [as_phylo()] gives a
#'   `phylo` of that one tip, without edges. ape gives a tree of two nodes
#'   joined by the tip's own edge, its parent as the root; `extract.clade()`
#'   refuses a tip.
#' - Keeping every tip, dropping none, or the clade of the root gives `tree`
#'   itself, as ape does, nodes of one child included.
#' - Keeping no tip, or dropping every tip, is an error, where ape's
#'   `drop.tip()` warns and returns `NULL`.
#'
#' @section Cost:
#' `keep_tips()` takes O(k log k) time for k tips, whatever the size of the
#' tree: the tips in the index's order and the common ancestors of
#' neighbours in that order are all the nodes of the result. Its first call
#' on an index counts the tips of the whole tree once, and its first with
#' edge lengths reads the length above each node once (a pass each, which
#' write little, so that the first call costs less than building the
#' index). An edge of the result that stands for several is then summed
#' edge by edge up its path, until such climbs (and those of
#' [node_depth()]) have taken a quarter as many steps as the tree has
#' nodes; then the root distances of the whole tree are computed once, and
#' each such sum costs a few operations (see "Exact sums" in
#' [node_distance()]; the answer is the same either way). `drop_tips()`
#' takes one pass over the tree, and steps in proportion to the dropped
#' subtrees; `extract_clade()` one pass over the clade. The result is
#' indexed as [tree_index()] indexes any tree.
#'
#' Ids that are no tips of `tree` (for `extract_clade()`, no node of it)
#' are errors of class `"dendrokit_error"` that name them, as is an index
#' that is not a tree (built with `check = FALSE`), which has no subtrees to
#' take; see [is_ancestor()] for ids outside the tree.
#'
#' @inheritParams common_ancestor
#' @param tips Tip ids or labels (see [tree_index()] for the conversion); a
#'   tip given twice counts once.
#' @param node One node id or label.
#' @return A tree index (see [tree_index()]), with the labels, edge lengths
#'   and root edge described above.
#' @seealso [is_monophyletic()], [descendants()] for the tips of a clade.
#' @export
#' @examples
#' tree <- read_tree(text = "(((a:1,b:2)x:3,c:4)y:5,(d:6,e:7)z:8)r;")
#' small <- keep_tips(tree, c("a", "c", "d"))
#' write_tree(small)
#' write_tree(drop_tips(tree, c("a", "c")))
#' write_tree(extract_clade(tree, "y"))
#'
#' # Beside ape
#' if (requireNamespace("ape", quietly = TRUE)) {
#'   set.seed(1)
#'   phy <- ape::rtree(50)
#'   tips <- sample(phy$tip.label, 10)
#'   print(all.equal(as_phylo(keep_tips(tree_index(phy), tips)), ape::keep.tip(phy, tips)))
#'   print(all.equal(as_phylo(drop_tips(tree_index(phy), tips)), ape::drop.tip(phy, tips)))
#'   print(all.equal(as_phylo(extract_clade(tree_index(phy), 60)), ape::extract.clade(phy, 60)))
#' }
keep_tips <- function(tree, tips) {
  cut_tree(tree, tips, "tips", sys.call(), function(tree, ids) {
    .Call(`_dendrokit_rcpp_keepTips`, tree$handle, ids, tree$edge, tree$edge_length)
  })
}

#' @rdname keep_tips
#' @export
drop_tips <- function(tree, tips) {
  cut_tree(tree, tips, "tips", sys.call(), function(tree, ids) {
    .Call(`_dendrokit_rcpp_dropTips`, tree$handle, ids, tree$edge, tree$edge_length)
  })
}

#' @rdname keep_tips
#' @export
extract_clade <- function(tree, node) {
  cut_tree(tree, node, "node", sys.call(), function(tree, ids) {
    .Call(`_dendrokit_rcpp_extractClade`, tree$handle, ids, tree$edge, tree$edge_length)
  })
}

# The index that `cut(tree, ids)`, a pruning routine's call on the opened
# index, cuts from `tree` for the ids of `nodes` (one id for the argument
# `node`); `call` is the user's call, for errors.
cut_tree <- function(tree, nodes, arg, call, cut) {
  tree <- open_tree(tree, call)
  ids <- node_ids(tree, nodes, arg, call)
  if (arg == "node") ids <- single_id(ids, arg, call)
  pruned_index(tree, refusing_call(cut(tree, ids), call))
}

#' Are tips a clade?
#'
#' For each set of tips, `TRUE` when they are exactly the tips of the
#' subtree of their common ancestor, as [ape::is.monophyletic()] answers on
#' a rooted tree: so a single tip, and all tips of the tree, are.
#'
#' Each set costs time in proportion to its size (and its logarithm), not
#' to the tree's: its common ancestor is that of its first and last tips in
#' the index's order, and the set is a clade when it has as many distinct
#' tips as that ancestor's subtree. The tip counts of every subtree are
#' computed once per tree index, at the first call.
#'
#' A tip given twice counts once (ape answers `FALSE` for a repeated tip
#' number). An empty set, and an id that is no tip of the tree, are errors
#' of class `"dendrokit_error"` that name it (see [is_ancestor()] for ids
#' outside the tree).
#'
#' @section Masking:
#' The castor package exports an `is_monophyletic()` of its own, which
#' takes a `phylo` object. When castor is attached after
#' dendrokit (`library(castor)` last), it masks this one: then
#' `is_monophyletic(tree, tips)` is castor's, which says "Unknown tip name"
#' whatever the tips. Call `dendrokit::is_monophyletic()`, or attach
#' dendrokit last. [dendrokit-package] lists every name shared with ape,
#' phangorn and castor.
#'
#' @inheritParams common_ancestor
#' @param tips Tip ids or labels (see [tree_index()] for the conversion), or
#'   a list of such vectors, one set each.
#' @return A logical vector: one answer for a vector, one per set for a
#'   list, named like it.
#' @seealso [keep_tips()], [common_ancestor()], [clade_size()].
#' @export
#' @examples
#' tree <- read_tree(text = "(((a,b)x,c)y,(d,e)z)r;")
#' is_monophyletic(tree, c("a", "b"))
#' is_monophyletic(tree, list(ab = c("a", "b"), ad = c("a", "d"), abc = c("a", "b", "c")))
#'
#' # Beside ape
#' if (requireNamespace("ape", quietly = TRUE)) {
#'   phy <- ape::read.tree(text = "(((a,b)x,c)y,(d,e)z)r;")
#'   print(ape::is.monophyletic(phy, c("a", "d")))
#' }
is_monophyletic <- function(tree, tips) {
  call <- sys.call()
  tree <- open_tree(tree, call)
  sets <- if (is.list(tips)) tips else list(tips)
  ids <- lapply(sets, function(set) node_ids(tree, set, "tips", call))
  found <- refusing_call(.Call(`_dendrokit_rcpp_isMonophyletic`, tree$handle, ids), call)
  if (is.list(tips)) names(found) <- names(tips)
  found
}

# The tree index of a subtree that a pruning routine described (see
# src/r/induced_subtree.h), or `tree` itself when the routine answered NULL
# (nothing to cut). Its labels are those as_phylo() gives the same nodes.
pruned_index <- function(tree, parts) {
  if (is.null(parts)) return(tree)
  ids <- parts$ids
  root <- if (length(ids) == 1L) 1L else parts$tip_count + 1L
  labels <- phylo_labels_of(tree, ids, parts)
  index <- new_tree_index(parts$handle, parts$edge, root, parts$edge_length, labels$tip, labels$node)
  index$root_edge <- pruned_root_edge(tree, ids[[root]])
  index
}

# The tip and node labels of `ids` (tips first) of `tree` as as_phylo()
# labels them: of an index in ape's numbering, its tip labels (or the ids as
# text, without as many labels as tips) and its node labels (none, without
# as many as inner nodes); of any other index, each node's label or else its
# id as text.
phylo_labels_of <- function(tree, ids, parts) {
  tips <- seq_len(parts$tip_count)
  inner <- length(ids) > parts$tip_count
  if (!parts$ape_numbered) {
    labels <- node_label(tree, ids)
    labels <- ifelse(is.na(labels), as.character(ids), labels)
    return(list(tip = labels[tips], node = if (inner) labels[-tips]))
  }
  tip_ids <- ids[tips]
  has_node_labels <- length(tree$node_label) == tree$node_count - parts$tree_tips
  list(
    tip = if (length(tree$tip_label) == parts$tree_tips) cut_tip_labels(tree$tip_label, tip_ids) else as.character(tip_ids),
    node = if (inner && has_node_labels) tree$node_label[ids[seq.int(parts$tip_count + 1L, length(ids))] - parts$tree_tips]
  )
}

# The root edge of a subtree whose root is `root`, an id of `tree`: see
# "The root edge" in ?keep_tips.
pruned_root_edge <- function(tree, root) {
  if (is.null(tree$root_edge) || root == tree$root) return(tree$root_edge)
  if (is.null(tree$edge_length)) return(NULL)
  depth <- node_depth(tree, root, lengths = TRUE)
  # NA wins over NaN, as in the native sums: R's `+` keeps either.
  if (is_na_length(depth)) depth else if (is_na_length(tree$root_edge)) tree$root_edge else tree$root_edge + depth
}

# Whether a length is R's NA, not another NaN.
is_na_length <- function(length) is.na(length) && !is.nan(length)

# `labels[ids]`, made natively where it can be (a plain character vector):
# there it costs a fraction of R's subset of a large tree's labels.
cut_tip_labels <- function(labels, ids) {
  cut <- .Call(`_dendrokit_rcpp_cutTipLabels`, labels, ids)
  if (is.null(cut)) labels[ids] else cut
}
