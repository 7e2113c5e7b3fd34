#' Nodes inside and outside a subtree
#'
#' `descendants()` lists the subtree of `node`, `node` itself included, or
#' with `tips_only = TRUE` only its tips (the ids without children), as
#' `phangorn::Descendants(phy, node, type = "tips")` gives them;
#' `non_descendants()` lists the ids from 1 to `max_id` that are not in the
#' subtree.
#'
#' Both keep only ids up to `max_id`, which by default is the largest id of
#' the tree (of its edge matrix and its root). With a `phylo` object, whose
#' nodes are numbered 1 to the number of nodes, the default keeps every node;
#' `max_id = length(phylo$tip.label)` keeps its tips, as `tips_only = TRUE`
#' does. The walk goes on below ids above `max_id`, so a smaller `max_id`
#' still finds the small ids under large ones.
#'
#' @section Order:
#' `descendants()` gives the ids in depth-first order, each node before its
#' children, and the children of a node in reverse order of their edge rows
#' (the last row first). The order comes from the walk: it never recurses,
#' so that a tree of any depth fits, and keeps the nodes still to visit on a
#' stack; a node's children go on the stack in row order, so the last one
#' comes off first. With `tips_only = TRUE` the tips come in the same order.
#' For a `phylo` object in ape's default (cladewise) order, whose tips are
#' numbered from left to right, that lists the tips from right to left:
#' `rev()` gives them left to right, `sort()` gives phangorn's ascending
#' order.
#'
#' A node listed twice in the edge matrix under the subtree is listed twice.
#' An id that the tree does not hold is a subtree of its own, without
#' children: `descendants()` gives that id alone if it is not above
#' `max_id`, so with the default `max_id` an id above every id of the tree
#' gives `integer(0)`. `non_descendants()` gives the ids in increasing
#' order, each once, including ids from 1 to `max_id` that the tree does not
#' hold; it never gives 0 or negative ids, and a negative `max_id` is an
#' error. A cycle of edges under `node` is an error.
#'
#' `descendants()` takes several nodes at once and then gives one subtree
#' per node, as [node_path()] gives one path per pair.
#'
#' @inheritParams common_ancestor
#' @param node Node ids or labels (see [tree_index()] for the conversion):
#'   one for `non_descendants()`, any number for `descendants()`.
#' @param max_id The largest id to return, one whole number (not `NA`);
#'   `NULL` (the default) for the largest id of the tree.
#' @param tips_only `FALSE` (the default) for every node of the subtree,
#'   `TRUE` for its tips only.
#' @return An integer vector of node ids; from `descendants()` with other
#'   than one node, a list of such vectors, one per node.
#' @seealso [clade_size()] to count the tips, [ancestors()] for the other
#'   direction.
#' @export
#' @examples
#' #     1
#' #    / \
#' #   2   3
#' #  / \   \
#' # 4   5   6
#' tree <- tree_index(rbind(c(1, 2), c(1, 3), c(2, 4), c(2, 5), c(3, 6)))
#' descendants(tree, 2)
#' descendants(tree, 1, tips_only = TRUE)
#' descendants(tree, 1, max_id = 4)
#' descendants(tree, c(2, 3))
#' non_descendants(tree, 2)
#' non_descendants(tree, 2, max_id = 8)
#'
#' # On an ape tree: the same tips as phangorn, right to left.
#' if (requireNamespace("ape", quietly = TRUE)) {
#'   set.seed(1)
#'   phy <- ape::rtree(8)
#'   tree <- tree_index(phy)
#'   tips <- descendants(tree, 10, tips_only = TRUE)
#'   print(tips)
#'   print(rev(tips))
#'   if (requireNamespace("phangorn", quietly = TRUE)) {
#'     print(phangorn::Descendants(phy, 10, type = "tips")[[1]])
#'   }
#' }
descendants <- function(tree, node, max_id = NULL, tips_only = FALSE) {
  tree <- open_tree(tree)
  node <- node_ids(tree, node)
  max_id <- id_bound(tree, max_id, allow_negative = TRUE)
  check_flag(tips_only, "tips_only", sys.call())
  subtrees <- if (tips_only) {
    .Call(`_dendrokit_rcpp_getTipsOfNodes`, tree$handle, node, max_id)
  } else {
    .Call(`_dendrokit_rcpp_getDescendantsOfNodes`, tree$handle, node, max_id)
  }
  if (length(node) == 1) subtrees[[1]] else subtrees
}

#' @rdname descendants
#' @export
non_descendants <- function(tree, node, max_id = NULL) {
  tree <- open_tree(tree)
  node <- single_id(node_ids(tree, node), "node", sys.call())
  max_id <- id_bound(tree, max_id, allow_negative = FALSE)
  .Call(`_dendrokit_rcpp_getNonDescendantsFast`, tree$handle, node, max_id)
}

# `max_id` as given, or the tree's largest id; one whole number, not NA, and
# not negative where the ids counted from 1 up to it are listed.
id_bound <- function(tree, max_id, allow_negative, call = sys.call(-1)) {
  if (is.null(max_id)) {
    max_id <- tree$max_id
    if (is.na(max_id) && !allow_negative) {
      abort("`max_id` has no default: every id of the tree is NA; pass `max_id`", call)
    }
    return(max_id)
  }
  if (!(is.numeric(max_id) || is.logical(max_id)) || is.factor(max_id) || length(max_id) != 1) {
    abort(sprintf("`max_id` must be one number, not %s of length %d", describe_type(max_id), length(max_id)), call)
  }
  max_id <- as_ids(max_id, "max_id", call)
  if (is.na(max_id)) abort("`max_id` must be a number, not NA", call)
  # The non-descendant query counts a flag for each id of 0 to `max_id`:
  # one more than R's integers can count when `max_id` is the largest.
  if (!allow_negative && max_id == .Machine$integer.max) {
    abort("`max_id` must be less than 2147483647: the ids from 0 to `max_id` are counted in R's integer range", call)
  }
  if (!allow_negative && max_id < 0) {
    abort(sprintf("`max_id` must not be negative, as the ids from 1 to `max_id` are listed; it is %d", max_id), call)
  }
  max_id
}
