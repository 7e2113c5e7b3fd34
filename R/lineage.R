#' Is one node an ancestor of another?
#'
#' For each pair, `TRUE` when `ancestor` lies on the path from `node` up to
#' the root, `node` itself included (a node is its own ancestor, as in
#' [common_ancestor()]).
#'
#' `ancestor` and `node` are recycled like `a` and `b` in
#' [common_ancestor()].
#'
#' @section Ids outside the tree:
#' This function and [ancestors()], [clade_size()], [node_distance()] and
#' the set form of [common_ancestor()] answer only for the nodes of the tree:
#' the root and every id it reaches through the edge rows. Any other id is an
#' error of class `"dendrokit_error"` that names it and says why: an id that
#' the tree does not hold ("node 99 is not in the tree"), an id that only an
#' earlier pairwise [common_ancestor()] call added, an id that the root does
#' not reach, or an id that has no single place in the tree because it, or
#' an id above it, is the child of more than one edge row (a repeated row or a
#' second parent; the message names that id too). Ids whose way up to the
#' root is unambiguous keep their answers in such an index; [clade_size()]
#' also refuses a node with such an id below it. The first refused id stops
#' the call.
#'
#' @inheritParams common_ancestor
#' @param ancestor,node Node ids or labels (see [tree_index()] for the
#'   conversion), recycled to a common length.
#' @return A logical vector as long as the longer of `ancestor` and `node`
#'   (empty if either is empty).
#' @seealso [ancestors()] for the whole line above a node.
#' @export
#' @examples
#' #     1
#' #    / \
#' #   2   3
#' #  / \   \
#' # 4   5   6
#' tree <- tree_index(rbind(c(1, 2), c(1, 3), c(2, 4), c(2, 5), c(3, 6)))
#' is_ancestor(tree, 2, c(4, 5, 6, 2))
#' is_ancestor(tree, c(1, 3, 4), 4)
#' try(is_ancestor(tree, 99, 4))
#'
#' # On an ape tree, beside phangorn::Ancestors()
#' if (requireNamespace("ape", quietly = TRUE)) {
#'   set.seed(1)
#'   phy <- ape::rtree(10)
#'   tree <- tree_index(phy)
#'   print(is_ancestor(tree, 11:19, 5))
#'   if (requireNamespace("phangorn", quietly = TRUE)) {
#'     print(11:19 %in% phangorn::Ancestors(phy, 5, "all"))
#'   }
#' }
is_ancestor <- function(tree, ancestor, node) {
  tree <- open_tree(tree)
  ancestor <- node_ids(tree, ancestor)
  node <- node_ids(tree, node)
  pair_count(ancestor, node, "ancestor", "node")
  refusing_call(.Call(`_dendrokit_rcpp_getAncestryOfPairs`, tree$handle, ancestor, node), sys.call())
}

#' Ancestors of nodes
#'
#' The ids from the parent of `node` up to the root, in that order, as
#' `phangorn::Ancestors(phy, node, "all")` gives them. The root has none.
#'
#' Ids outside the tree are errors; see [is_ancestor()].
#'
#' @inheritParams common_ancestor
#' @param node Node ids or labels (see [tree_index()] for the conversion).
#' @return For one node, an integer vector; for several (or none), a list of
#'   such vectors, one per node.
#' @seealso [is_ancestor()], [node_path()].
#' @export
#' @examples
#' tree <- tree_index(rbind(c(1, 2), c(1, 3), c(2, 4), c(2, 5), c(3, 6)))
#' ancestors(tree, 4)
#' ancestors(tree, c(4, 6, 1))
#'
#' # On an ape tree, beside phangorn::Ancestors()
#' if (requireNamespace("ape", quietly = TRUE)) {
#'   set.seed(1)
#'   phy <- ape::rtree(10)
#'   tree <- tree_index(phy)
#'   print(ancestors(tree, "t1"))
#'   if (requireNamespace("phangorn", quietly = TRUE)) {
#'     print(phangorn::Ancestors(phy, match("t1", phy$tip.label), "all"))
#'   }
#' }
ancestors <- function(tree, node) {
  tree <- open_tree(tree)
  node <- node_ids(tree, node)
  lines <- refusing_call(.Call(`_dendrokit_rcpp_getAncestors`, tree$handle, node), sys.call())
  if (length(lines) == 1) lines[[1]] else lines
}

#' Sizes of clades
#'
#' The number of tips in the subtree of each node (the node itself included,
#' so a tip's clade holds one tip), or with `tips_only = FALSE` the number of
#' all its nodes. A tip is an id without children, as in
#' `castor::count_tips_per_node()` and ape's clades.
#'
#' The counts of all nodes are computed once per tree index, at the first
#' call, in one pass over the tree; later calls only look them up.
#' Ids outside the tree are errors; see [is_ancestor()].
#'
#' @inheritParams common_ancestor
#' @param node Node ids or labels (see [tree_index()] for the conversion).
#' @param tips_only `TRUE` to count the tips of each subtree, `FALSE` to
#'   count all of its nodes.
#' @return An integer vector, one count per id of `node`.
#' @seealso [descendants()] for the nodes themselves.
#' @export
#' @examples
#' tree <- tree_index(rbind(c(1, 2), c(1, 3), c(2, 4), c(2, 5), c(3, 6)))
#' clade_size(tree, c(1, 2, 3, 4))
#' clade_size(tree, c(1, 2, 3, 4), tips_only = FALSE)
#'
#' # On an ape tree, beside ape and castor
#' if (requireNamespace("ape", quietly = TRUE)) {
#'   set.seed(1)
#'   phy <- ape::rtree(10)
#'   tree <- tree_index(phy)
#'   nodes <- 11:19
#'   print(clade_size(tree, nodes))
#'   print(vapply(nodes, function(n) ape::Ntip(ape::extract.clade(phy, n)), 1L))
#'   if (requireNamespace("castor", quietly = TRUE)) {
#'     print(castor::count_tips_per_node(phy))
#'   }
#' }
clade_size <- function(tree, node, tips_only = TRUE) {
  tree <- open_tree(tree)
  node <- node_ids(tree, node)
  check_flag(tips_only, "tips_only", sys.call())
  refusing_call(.Call(`_dendrokit_rcpp_getCladeSizes`, tree$handle, node, tips_only), sys.call())
}

#' Distances between nodes
#'
#' For each pair, the number of edges on the path between `a` and `b`, or
#' with `lengths = TRUE` the sum of the branch lengths on it.
#'
#' `a` and `b` are recycled like in [common_ancestor()]. Branch lengths come
#' from the `edge.length` of a `phylo` object or the `edge_length` argument
#' of [tree_index()]; asking for them from a tree without them is an error.
#' Ids outside the tree are errors; see [is_ancestor()].
#'
#' @section Exact sums:
#' A distance by lengths is the exact sum of the lengths on the path,
#' rounded once to the nearest double (ties to even), as if they were added
#' with unlimited precision: lengths of any sizes and signs, such as
#' `2^-60`, `1`, `1e300`, `-1` and `-1e300`, give their exact sum (`2^-60`
#' here, where adding them in turn gives 0). This holds whenever the
#' absolute values of the lengths on the path add up to less than `2^1022`
#' (about 4.5e307); an infinite length on the path makes the distance
#' infinite (`NaN` with infinities of both signs). A missing length on the
#' path makes the distance missing: `NA` where one on the path is R's `NA`,
#' otherwise `NaN` (as [read_tree()] reads a length that the text leaves
#' out), as [ape::dist.nodes()] gives them. Lengths off the path, above the
#' pair, an infinite or missing one included, play no part, so a missing
#' length is never an error. [node_depth()] and the edges of [keep_tips()]
#' and its kin are summed the same way.
#'
#' Each sum comes from three distances from the root, kept as pairs of
#' doubles (about twice a double's precision), whenever their error bound
#' proves the rounded sum: for a tree with T the sum of the absolute values
#' of all its lengths and H its height in edges, the bound is
#' `T * (32 * H + 64) * 2^-106`, so nearly every sum is proven. The others
#' (lengths that cancel to a sum small beside T, a sum within the bound of
#' halfway between two doubles, a non-finite length anywhere in the tree)
#' are added exactly, edge by edge along the path, in time proportional to
#' its length. The root distances are computed once per tree index at the
#' first call by length, in one pass.
#'
#' @inheritParams common_ancestor
#' @param a,b Node ids or labels (see [tree_index()] for the conversion),
#'   recycled to a common length.
#' @param lengths `FALSE` to count edges, `TRUE` to sum branch lengths.
#' @return An integer vector of edge counts, or with `lengths = TRUE` a
#'   double vector of sums, as long as the longer of `a` and `b` (empty if
#'   either is empty).
#' @seealso [node_path()] for the nodes on the path.
#' @export
#' @examples
#' tree <- tree_index(rbind(c(1, 2), c(1, 3), c(2, 4), c(2, 5), c(3, 6)))
#' node_distance(tree, 4, c(5, 6, 2, 4))
#'
#' # On an ape tree, beside ape and castor
#' if (requireNamespace("ape", quietly = TRUE)) {
#'   set.seed(1)
#'   phy <- ape::rtree(10)
#'   tree <- tree_index(phy)
#'   print(node_distance(tree, 1, 2:4, lengths = TRUE))
#'   print(ape::cophenetic.phylo(phy)[1, 2:4])
#'   print(node_distance(tree, 1, 2:4))
#'   if (requireNamespace("castor", quietly = TRUE)) {
#'     print(castor::get_pairwise_distances(phy, c(1, 1, 1), 2:4, as_edge_counts = TRUE))
#'   }
#' }
node_distance <- function(tree, a, b, lengths = FALSE) {
  tree <- open_tree(tree)
  check_flag(lengths, "lengths", sys.call())
  edge_length <- if (lengths) lengths_for_query(tree, sys.call())
  a <- node_ids(tree, a)
  b <- node_ids(tree, b)
  pair_count(a, b, "a", "b")
  refusing_call(
    .Call(`_dendrokit_rcpp_getNodeDistances`, tree$handle, a, b, if (lengths) tree$edge else NULL, edge_length),
    sys.call()
  )
}

#' Depths of nodes
#'
#' For each node, the number of edges from the root down to it, or with
#' `lengths = TRUE` the sum of their lengths, as
#' [ape::node.depth.edgelength()] and [castor::get_all_distances_to_root()]
#' give them (for every node, in id order, where this function takes the
#' nodes asked for). The root's own edge (`root_edge`) is not counted, as
#' neither counts it. Sums are exact, rounded once, as described in
#' "Exact sums" in [node_distance()]: the depth by lengths of a node is its
#' distance from the root, missing (`NA` or `NaN`) when a length above it
#' is, where ape's `node.depth.edgelength()` refuses a tree with any
#' missing length. A few nodes are summed edge by edge up to the
#' root, until such climbs (and those of [keep_tips()]) have taken a quarter
#' as many steps as the tree has nodes; after that, and for many nodes at
#' once, the root distances are computed once for the whole tree.
#'
#' Edge lengths come as in [node_distance()]; ids outside the tree are
#' errors, see [is_ancestor()].
#'
#' @section Masking:
#' ape exports a `node_depth` too, a native routine of its own rather than
#' a function. When ape is attached after dendrokit (`library(ape)` last),
#' calls such as `node_depth(tree, node)` and `sapply(trees, node_depth,
#' node)` still reach this function, since R skips what is not a function
#' when it looks up a call; but the bare name taken as a value
#' (`depth <- node_depth`) is ape's routine. Use `dendrokit::node_depth`
#' there, or attach dendrokit last. [dendrokit-package] lists every name
#' shared with ape, phangorn and castor.
#'
#' @inheritParams common_ancestor
#' @param node Node ids or labels (see [tree_index()] for the conversion).
#'   When missing, every node of the tree (the root and the children of its
#'   edge rows) in increasing id order, `NA` last: for a tree in ape's
#'   numbering, the ids 1 to the number of nodes, as ape gives them.
#' @param lengths `FALSE` to count edges, `TRUE` to sum branch lengths.
#' @return An integer vector of edge counts, or with `lengths = TRUE` a
#'   double vector of sums, one per id of `node`, without names (as
#'   [clade_size()] and ape give them).
#' @seealso [node_distance()], [ancestors()].
#' @export
#' @examples
#' tree <- read_tree(text = "((a:1,b:2)x:0.5,c:3)r;")
#' node_depth(tree, c("a", "b", "x", "c", "r"))
#' node_depth(tree, c("a", "b", "x", "c", "r"), lengths = TRUE)
#'
#' # Beside ape: every node, in id order
#' if (requireNamespace("ape", quietly = TRUE)) {
#'   set.seed(1)
#'   phy <- ape::rtree(10)
#'   depths <- node_depth(tree_index(phy), lengths = TRUE)
#'   print(all.equal(depths, ape::node.depth.edgelength(phy)))
#' }
node_depth <- function(tree, node, lengths = FALSE) {
  tree <- open_tree(tree)
  check_flag(lengths, "lengths", sys.call())
  edge_length <- if (lengths) lengths_for_query(tree, sys.call())
  node <- if (missing(node)) node_ids_of_tree(tree) else node_ids(tree, node)
  refusing_call(
    .Call(`_dendrokit_rcpp_getNodeDepths`, tree$handle, node, if (lengths) tree$edge else NULL, edge_length),
    sys.call()
  )
}

# The ids of every node of `tree`, ascending, NA last: its root and the
# children of its rows, which are all its nodes when it is a tree.
node_ids_of_tree <- function(tree) sort(unique(c(tree$root, tree$edge[, 2])), na.last = TRUE)

# The edge lengths of `tree` for a query by length; a tree without them is
# refused, in `call`.
lengths_for_query <- function(tree, call) {
  if (is.null(tree$edge_length)) {
    abort(paste(
      "the tree has no edge lengths: build it from a phylo object with `edge.length`,",
      "or pass `edge_length` to tree_index()"
    ), call)
  }
  tree$edge_length
}

#' Children and parents of nodes
#'
#' `children()` gives the children of each node, in the order of their edge
#' rows (a child that two rows name comes twice), as
#' `phangorn::Children(phy, node)` gives them; `parent()` gives the parent of
#' each node, `NA` for the root (where phangorn gives 0, which is an ordinary
#' id here).
#'
#' Ids outside the tree are errors; see [is_ancestor()].
#'
#' @inheritParams common_ancestor
#' @param node Node ids or labels (see [tree_index()] for the conversion).
#' @return `children()`: for one node, an integer vector (empty for a tip);
#'   for several (or none), a list of such vectors, one per node.
#'   `parent()`: an integer vector, one id per node.
#' @seealso [ancestors()] for the whole line above a node, [descendants()]
#'   for the whole subtree below it.
#' @export
#' @examples
#' tree <- tree_index(rbind(c(1, 2), c(1, 3), c(2, 4), c(2, 5), c(3, 6)))
#' children(tree, 2)
#' children(tree, c(1, 4))
#' parent(tree, c(4, 6, 1))
children <- function(tree, node) {
  tree <- open_tree(tree)
  node <- node_ids(tree, node)
  found <- refusing_call(.Call(`_dendrokit_rcpp_getChildren`, tree$handle, node), sys.call())
  if (length(found) == 1) found[[1]] else found
}

#' @rdname children
#' @export
parent <- function(tree, node) {
  tree <- open_tree(tree)
  node <- node_ids(tree, node)
  refusing_call(.Call(`_dendrokit_rcpp_getParents`, tree$handle, node), sys.call())
}

# The common ancestor of each set of ids, for common_ancestor() without `b`:
# one for a vector, one per element for a list, named like it.
common_ancestor_of_sets <- function(tree, nodes, call) {
  tree <- open_tree(tree, call)
  sets <- if (is.list(nodes)) nodes else list(nodes)
  ids <- lapply(sets, function(set) node_ids(tree, set, "a", call))
  found <- refusing_call(.Call(`_dendrokit_rcpp_getMRCAOfSets`, tree$handle, ids), call)
  if (is.list(nodes)) names(found) <- names(nodes)
  found
}
