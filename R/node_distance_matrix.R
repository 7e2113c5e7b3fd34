#' Distances among tips, as a matrix
#'
#' The sums of the branch lengths between every pair of `tips`, as
#' [ape::cophenetic.phylo()] gives them for the whole tree, restricted to
#' those tips, with their labels as row and column names (their ids where
#' the tree has no labels). The tips keep the order given, repeats included.
#'
#' The matrix comes from the subtree the tips induce (see [keep_tips()]):
#' each node of it is the common ancestor of exactly the pairs of tips below
#' two of its children, and those tips are a range of the tips in the
#' index's order, so the matrix is filled block by block in O(k^2) time for
#' k tips, plus O(k log k) for the subtree, whatever the size of the tree;
#' its first call on an index computes the root distances and the ranked
#' tree of [node_distance()] once. Each entry is exact, rounded once, as
#' "Exact sums" in [node_distance()] describes; a missing length on a path
#' makes that entry missing.
#'
#' Ids that are no tips of `tree` are errors of class `"dendrokit_error"`
#' that name them, as is a tree without edge lengths.
#'
#' @inheritParams common_ancestor
#' @param tips Tip ids or labels (see [tree_index()] for the conversion).
#' @return A symmetric k x k double matrix with a zero diagonal.
#' @seealso [node_distance()] for pairs, [phylo_diversity()] for the
#'   measures that average such distances without making the matrix.
#' @export
#' @examples
#' tree <- read_tree(text = "(((a:1,b:2)x:3,c:4)y:5,(d:6,e:7)z:8)r;")
#' node_distance_matrix(tree, c("a", "c", "e"))
#'
#' # Beside ape
#' if (requireNamespace("ape", quietly = TRUE)) {
#'   set.seed(1)
#'   phy <- ape::rtree(20)
#'   tips <- sample(phy$tip.label, 5)
#'   print(all.equal(node_distance_matrix(phy, tips), ape::cophenetic.phylo(phy)[tips, tips]))
#' }
node_distance_matrix <- function(tree, tips) {
  tree <- open_tree(tree)
  edge_length <- lengths_for_query(tree, sys.call())
  ids <- node_ids(tree, tips)
  names <- node_label(tree, ids)
  names[is.na(names)] <- as.character(ids[is.na(names)])
  refusing_call(.Call(`_dendrokit_rcpp_tipDistanceMatrix`, tree$handle, ids, names, tree$edge, edge_length), sys.call())
}
