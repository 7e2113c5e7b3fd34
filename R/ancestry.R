#' Most recent common ancestor of pairs or sets of nodes
#'
#' For each pair of ids, the deepest node that is an ancestor of both (a
#' node counts as its own ancestor). Without `b`, the deepest node that is
#' an ancestor of all the ids of `a`, as `ape::getMRCA(phy, a)` gives it
#' for sets of tips (see Sets for a node and its descendant).
#'
#' @section Sets:
#' `common_ancestor(tree, nodes)`, without `b`, takes `nodes` as one set of
#' ids and gives its common ancestor; a set of one id gives that id. A list
#' of id vectors gives one ancestor per element, named like the list. Unlike
#' the pairwise form, the set form answers only for the nodes of the tree:
#' an id outside it, or an empty set, is an error of class
#' `"dendrokit_error"` (see [is_ancestor()] for the cases), and nothing is
#' added to the index.
#'
#' A set that holds a node and one of its descendants gives that node (the
#' deepest node above both is the node itself), as
#' `castor::get_mrca_of_set()` does. `ape::getMRCA()` can differ there: on
#' `((A,B)AB,C)root;`, `ape::getMRCA(phy, c(5, 1))` gives the root, 4, where
#' the common ancestor of node 5 and its tip 1 is 5.
#'
#' @section Pairs:
#' `a` and `b` are recycled to the length of the longer, as in base R's
#' arithmetic, except that a longer length that is not a multiple of the
#' shorter is an error rather than a warning.
#'
#' An id that the tree does not hold has no ancestor in it: paired with any
#' other id, the answer is `0`. Such a query is remembered: the index adds
#' the unknown id as a node of depth 0 under a node `0` above the root, so
#' that [node_path()] afterwards finds it (a path from it runs through `0`).
#' Two equal ids always give that id back, known or not. A pair whose
#' ancestors run into a cycle of parent links is an error.
#'
#' @section Where 0 stands:
#' The `0` answered for an id outside the tree is an id like any other. When
#' 0 is also a real node of the tree, the two cannot be told apart, and a
#' path through a learnt id can list 0 twice:
#'
#' ```
#' tree <- tree_index(rbind(c(1, 0), c(0, 5), c(1, 2)))
#' common_ancestor(tree, 99, 5)  # 0: 99 is outside the tree
#' common_ancestor(tree, 0, 5)   # 0: node 0, the parent of 5
#' node_path(tree, 5, 99)        # 5 0 1 0 99
#' ```
#'
#' This is how the pairwise query has always answered, and callers may rely
#' on it, so it stays. To tell an id outside the tree from an answer, use a
#' query that raises an error for ids outside the tree instead: the set
#' form `common_ancestor(tree, nodes)`, [is_ancestor()], [ancestors()],
#' [clade_size()] and [node_distance()] always do, and [node_path()] does on
#' an index that has not learnt the id.
#'
#' @param tree A tree index made by [tree_index()] or [read_tree()], or a
#'   `phylo` object, which is indexed for this call alone (index it once
#'   with [tree_index()] to ask it more than once).
#' @param a,b Node ids or labels, recycled to a common length: any 32-bit
#'   integer, including 0, negative ids and `NA`, is an id; numbers must be
#'   whole, and text names a tip or node label or spells a number (see
#'   [tree_index()] and [node_label()]). All are checked before the first
#'   pair is asked. Without `b`, `a` is a set of ids, or a list of sets.
#' @return An integer vector as long as the longer of `a` and `b` (empty if
#'   either is empty): the common ancestor of each pair. Without `b`, one
#'   ancestor for a vector `a`, or one per element of a list `a`, named like
#'   it.
#' @seealso [node_path()] for the path through the common ancestor.
#' @export
#' @examples
#' #     1
#' #    / \
#' #   2   3
#' #  / \   \
#' # 4   5   6
#' tree <- tree_index(rbind(c(1, 2), c(1, 3), c(2, 4), c(2, 5), c(3, 6)))
#' common_ancestor(tree, 4, 5)
#' common_ancestor(tree, 4, c(5, 6, 2))
#'
#' # An id outside the tree: 0, and node_path() now knows it.
#' common_ancestor(tree, 99, 4)
#' node_path(tree, 99, 4)
#'
#' # Sets of nodes
#' common_ancestor(tree, c(4, 5))
#' common_ancestor(tree, list(left = c(4, 5), all = 4:6, one = 6))
#'
#' # On an ape tree, by label, beside ape and castor
#' if (requireNamespace("ape", quietly = TRUE)) {
#'   set.seed(1)
#'   phy <- ape::rtree(20)
#'   tree <- tree_index(phy)
#'   print(common_ancestor(tree, c("t1", "t2", "t3"), c("t4", "t5", "t6")))
#'   print(mapply(function(a, b) ape::getMRCA(phy, c(a, b)), c("t1", "t2", "t3"), c("t4", "t5", "t6")))
#'   if (requireNamespace("castor", quietly = TRUE)) {
#'     tips <- match(c("t1", "t2", "t3", "t4", "t5", "t6"), phy$tip.label)
#'     print(castor::get_pairwise_mrcas(phy, tips[1:3], tips[4:6]))
#'   }
#'   print(common_ancestor(tree, c("t1", "t2", "t3")))
#'   print(ape::getMRCA(phy, c("t1", "t2", "t3")))
#' }
common_ancestor <- function(tree, a, b) {
  if (missing(b)) return(common_ancestor_of_sets(tree, a, sys.call()))
  tree <- open_tree(tree)
  a <- node_ids(tree, a)
  b <- node_ids(tree, b)
  pair_count(a, b, "a", "b")
  .Call(`_dendrokit_rcpp_getMRCAOfPairs`, tree$handle, a, b)
}

#' Path between pairs of nodes
#'
#' For each pair of ids, the nodes on the way from `from` up to the most
#' recent common ancestor and down to `to`, both ends included.
#'
#' `from` and `to` are recycled like `a` and `b` in [common_ancestor()].
#' An id that the tree does not hold is an error ("Node 'from' (99) not found
#' in tree structure"), unless [common_ancestor()] has been asked about it
#' before on the same index. The first failing pair stops the call.
#'
#' @inheritParams common_ancestor
#' @param from,to Node ids or labels, recycled to a common length, checked
#'   as `a` and `b` in [common_ancestor()].
#' @return For one pair, an integer vector: `from`, its ancestors up to the
#'   common ancestor, then the ancestors of `to` below it, and `to`. For
#'   several pairs, a list of such vectors, one per pair (an empty list for
#'   no pairs).
#' @seealso [common_ancestor()].
#' @export
#' @examples
#' tree <- tree_index(rbind(c(1, 2), c(1, 3), c(2, 4), c(2, 5), c(3, 6)))
#' node_path(tree, 4, 6)
#' node_path(tree, 4, c(6, 5, 1))
#' try(node_path(tree, 99, 4))
#'
#' # On an ape tree, beside ape::nodepath()
#' if (requireNamespace("ape", quietly = TRUE)) {
#'   set.seed(1)
#'   phy <- ape::rtree(20)
#'   tree <- tree_index(phy)
#'   print(node_path(tree, 3, 17))
#'   print(ape::nodepath(phy, 3, 17))
#'   print(node_label(tree, node_path(tree, "t1", "t2")))
#' }
node_path <- function(tree, from, to) {
  tree <- open_tree(tree)
  from <- node_ids(tree, from)
  to <- node_ids(tree, to)
  count <- pair_count(from, to, "from", "to")
  paths <- .Call(`_dendrokit_rcpp_getNodePathsOfPairs`, tree$handle, from, to)
  if (count == 1) paths[[1]] else paths
}

# The number of pairs that two id vectors make when the shorter is recycled,
# as the batch routines recycle it; lengths that do not divide are refused
# here, before any pair is asked.
pair_count <- function(first, second, first_name, second_name, call = sys.call(-1)) {
  shorter <- min(length(first), length(second))
  longer <- max(length(first), length(second))
  if (shorter == 0) return(0L)
  if (longer %% shorter != 0) {
    abort(sprintf(
      "`%s` has length %d and `%s` length %d: the longer length must be a multiple of the shorter",
      first_name, length(first), second_name, length(second)
    ), call)
  }
  longer
}
