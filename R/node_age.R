#' Ages of nodes
#'
#' The age of a node is its height above the youngest tip: the greatest
#' depth of a tip by lengths (see [node_depth()]) less the node's own. On a
#' dated tree it is the time before the latest sample, the height that
#' dating programs report, and for inner nodes it is what
#' [ape::branching.times()] gives. A tip's age is 0 on an ultrametric tree,
#' and the time before the youngest tip for a tip sampled earlier.
#'
#' @section Where ape differs:
#' `branching.times()` measures heights from the depth of the tree's last
#' tip in its edge rows, so that on a tree that is not ultrametric its
#' heights depend on which tip that is, and can be negative; here heights
#' are measured from the youngest tip, and are never negative.
#'
#' Each depth is an exact sum, rounded once; the age is their difference,
#' rounded once more.
#'
#' @inheritParams common_ancestor
#' @param node Node ids or labels (see [tree_index()] for the conversion).
#' @return A double vector, one age per id of `node`. A tree without edge
#'   lengths is an error of class `"dendrokit_error"`, as in [node_depth()].
#' @seealso [node_depth()].
#' @export
#' @examples
#' tree <- read_tree(text = "((a:1,b:1)x:2,(c:2,d:1)y:1)r;")
#' node_age(tree, c("r", "x", "y", "a", "d"))
#'
#' if (requireNamespace("ape", quietly = TRUE)) {
#'   set.seed(1)
#'   phy <- ape::rcoal(6)
#'   print(node_age(tree_index(phy), 7:11))
#'   print(ape::branching.times(phy))
#' }
node_age <- function(tree, node) {
  call <- sys.call()
  tree <- open_tree(tree, call)
  handle <- tree$handle
  edge_length <- lengths_for_query(tree, call)
  node <- node_ids(tree, node, "node", call)
  depths <- function(ids) {
    refusing_call(.Call(`_dendrokit_rcpp_getNodeDepths`, handle, ids, tree$edge, edge_length), call)
  }
  leaves <- if (nrow(tree$edge) == 0) tree$root else setdiff(tree$edge[, 2], tree$edge[, 1])
  max(depths(leaves)) - depths(node)
}
