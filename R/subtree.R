#' Nodes inside and outside a subtree
#'
#' `descendants()` lists the subtree of `node`, `node` itself included;
#' `non_descendants()` lists the ids from 1 to `max_id` that are not in it.
#'
#' Both keep only ids up to `max_id`, which by default is the largest id of
#' the tree (of its edge matrix and its root). With a `phylo` object, whose
#' nodes are numbered 1 to the number of nodes, the default keeps every node;
#' `max_id = length(phylo$tip.label)` keeps the tips only. The walk goes on
#' below ids above `max_id`, so a smaller `max_id` still finds the small ids
#' under large ones.
#'
#' `descendants()` gives the ids in depth-first order, each node before its
#' children, the children of a node in reverse order of their edge rows. A
#' node listed twice in the edge matrix under the subtree is listed twice.
#' An id that the tree does not hold is a subtree of its own: `descendants()`
#' gives that id alone (if it is not above `max_id`). `non_descendants()` gives the ids in increasing order,
#' each once, including ids from 1 to `max_id` that the tree does not hold;
#' it never gives 0 or negative ids, and a negative `max_id` is an error.
#' A cycle of edges under `node` is an error.
#'
#' @inheritParams common_ancestor
#' @param node One node id: a number that R coerces to integer.
#' @param max_id The largest id to return, a number that R coerces to
#'   integer; `NULL` (the default) for the largest id of the tree.
#' @return An integer vector of node ids.
#' @export
#' @examples
#' #     1
#' #    / \
#' #   2   3
#' #  / \   \
#' # 4   5   6
#' tree <- tree_index(rbind(c(1, 2), c(1, 3), c(2, 4), c(2, 5), c(3, 6)))
#' descendants(tree, 2)
#' descendants(tree, 1, max_id = 4)
#' non_descendants(tree, 2)
#' non_descendants(tree, 2, max_id = 8)
descendants <- function(tree, node, max_id = NULL) {
  handle <- open_handle(tree)
  .Call(`_dendrokit_rcpp_getDescendantsFast`, handle, node, max_id %||% tree$max_id)
}

#' @rdname descendants
#' @export
non_descendants <- function(tree, node, max_id = NULL) {
  handle <- open_handle(tree)
  .Call(`_dendrokit_rcpp_getNonDescendantsFast`, handle, node, max_id %||% tree$max_id)
}

`%||%` <- function(x, y) if (is.null(x)) y else x
