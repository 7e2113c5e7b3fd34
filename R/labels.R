#' Labels of nodes
#'
#' The tip or node label of each id, as the `phylo` object that the index was
#' built from names it: ids 1 to the number of tips take the tip labels, the
#' following ids the node labels.
#'
#' Wherever a query takes ids, it takes labels too: a character vector (or a
#' factor) whose elements are tip labels, or node labels that name exactly
#' one node; a tip label is matched before a node label. An element that is
#' no such label but spells a whole number, such as `"12"`, is that id. An
#' unknown label, or one that several tips or several nodes (and no tip)
#' share, is an error of class `"dendrokit_error"` that names it. The lookup
#' is built at the first query by label and kept in the index; for a tree
#' read by [read_tree()], whose labels stay in native memory, a first query
#' of a few labels searches them without building it.
#'
#' A read tree's `tree$tip_label` and `tree$node_label` are character
#' vectors like any other, but each label becomes an R string only when it
#' is read: `node_label()` makes only the strings it returns.
#'
#' @inheritParams common_ancestor
#' @param ids Node ids or labels.
#' @return A character vector as long as `ids`: the label of each id, `NA`
#'   where there is none (an id outside the labelled range, an empty label,
#'   or an index built from an edge matrix, which has no labels).
#' @export
#' @examples
#' # ((A, B)AB, C)root: tips 1 to 3, root 4, inner node 5.
#' phylo <- structure(
#'   list(edge = rbind(c(4L, 5L), c(5L, 1L), c(5L, 2L), c(4L, 3L)),
#'        tip.label = c("A", "B", "C"), node.label = c("root", "AB"),
#'        Nnode = 2L),
#'   class = "phylo"
#' )
#' tree <- tree_index(phylo)
#' node_label(tree, 1:6)
#' common_ancestor(tree, "A", "B")
#' node_label(tree, common_ancestor(tree, "A", "C"))
#' node_path(tree, "A", "C")
#'
#' # On an ape tree: the labels of phy$tip.label and phy$node.label
#' if (requireNamespace("ape", quietly = TRUE)) {
#'   set.seed(1)
#'   phy <- ape::makeNodeLabel(ape::rtree(5))
#'   tree <- tree_index(phy)
#'   print(node_label(tree, 1:9))
#'   print(c(phy$tip.label, phy$node.label))
#' }
node_label <- function(tree, ids) {
  tree <- open_tree(tree)
  ids <- node_ids(tree, ids)
  # Each vector is indexed apart, so that labels kept in a store (a read
  # tree's) become strings only where they are asked for.
  tips <- tree$tip_label
  nodes <- tree$node_label
  named <- rep(NA_character_, length(ids))
  is_tip <- !is.na(ids) & ids >= 1L & ids <= length(tips)
  if (any(is_tip)) named[is_tip] <- tips[ids[is_tip]]
  is_node <- !is.na(ids) & ids > length(tips) & ids - length(tips) <= length(nodes)
  if (any(is_node)) named[is_node] <- nodes[ids[is_node] - length(tips)]
  named[!is.na(named) & !nzchar(named)] <- NA_character_
  named
}

# The label lookup of a tree index with labels, NULL for one without; built
# at the first use, and again after the index was saved and reloaded (the
# lookup, like the handle, lives in native memory).
label_table <- function(tree) {
  if (is.null(tree$tip_label) && is.null(tree$node_label)) return(NULL)
  table <- tree$label_table
  if (is.null(table) || identical(table, null_handle)) {
    table <- .Call(`_dendrokit_rcpp_buildLabelTable`, tree$tip_label, tree$node_label)
    tree$label_table <- table
  }
  table
}
