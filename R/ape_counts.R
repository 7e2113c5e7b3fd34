#' ape's counts of tips, nodes and edges
#'
#' Once ape is loaded, its [ape::Ntip()], [ape::Nnode()] and [ape::Nedge()]
#' take a tree index as they take a `phylo` object, and a list of indexes
#' from [read_tree()] or [tree_index()] (class `"dendrokit_trees"`) as they
#' take a `multiPhylo` one. dendrokit registers these methods when ape
#' loads, and does not need ape otherwise.
#'
#' The tips are the nodes that are the parent of no edge row, and the inner
#' nodes those that are; for an index of a `phylo` object or of a read tree,
#' these are ape's counts.
#'
#' @param phy A tree index, or a list of them of class `"dendrokit_trees"`.
#' @param internal.only For `Nnode()`: `TRUE` to count the inner nodes only
#'   (ape's default), `FALSE` to count every node.
#' @param ... Ignored.
#' @return As ape's methods for `phylo` and `multiPhylo` give: one integer
#'   for an index; for a list, an integer per tree, named by the trees'
#'   names if the list has any.
#' @name ape-counts
#' @examples
#' if (requireNamespace("ape", quietly = TRUE)) {
#'   trees <- read_tree(text = "((a,b),c);\n(((a,b),c),(d,e));")
#'   print(ape::Ntip(trees))
#'   print(ape::Nnode(trees[[2]]))
#'   print(ape::Nedge(trees[[2]]))
#'   phy <- ape::read.tree(text = "(((a,b),c),(d,e));")
#'   print(c(ape::Ntip(phy), ape::Nnode(phy), ape::Nedge(phy)))
#' }
NULL

#' @rdname ape-counts
#' @exportS3Method ape::Ntip
Ntip.dendrokit_tree <- function(phy) tip_count(phy)

#' @rdname ape-counts
#' @exportS3Method ape::Nnode
Nnode.dendrokit_tree <- function(phy, internal.only = TRUE, ...) {
  check_flag(internal.only, "internal.only", sys.call())
  if (internal.only) inner_node_count(phy) else as.integer(phy$node_count)
}

#' @rdname ape-counts
#' @exportS3Method ape::Nedge
Nedge.dendrokit_tree <- function(phy) nrow(phy$edge)

#' @rdname ape-counts
#' @exportS3Method ape::Ntip
Ntip.dendrokit_trees <- function(phy) {
  vapply(checked_trees(phy, sys.call()), tip_count, integer(1))
}

#' @rdname ape-counts
#' @exportS3Method ape::Nnode
Nnode.dendrokit_trees <- function(phy, internal.only = TRUE, ...) {
  check_flag(internal.only, "internal.only", sys.call())
  vapply(checked_trees(phy, sys.call()), Nnode.dendrokit_tree, integer(1), internal.only = internal.only)
}

#' @rdname ape-counts
#' @exportS3Method ape::Nedge
Nedge.dendrokit_trees <- function(phy) {
  vapply(checked_trees(phy, sys.call()), Nedge.dendrokit_tree, integer(1))
}

# The inner nodes of an index are the distinct ids of its parent column, the
# tips its other nodes; both counted here, as the index does not keep them.
inner_node_count <- function(tree) length(unique(tree$edge[, 1]))

tip_count <- function(tree) as.integer(tree$node_count) - inner_node_count(tree)
