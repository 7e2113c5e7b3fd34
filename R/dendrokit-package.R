#' @details
#' Build an index once with [tree_index()], from a `phylo` object or an edge
#' list, then query it as often as needed, by node id or by tip and node
#' label, for whole vectors of nodes in one call:
#'
#' - [common_ancestor()]: the most recent common ancestor of each pair of
#'   nodes, or of a set of nodes;
#' - [node_path()]: the nodes on the path between two nodes;
#' - [descendants()]: the subtree of a node, or only its tips;
#'   [non_descendants()]: the ids outside it;
#' - [is_ancestor()]: whether a node is an ancestor of another;
#' - [ancestors()]: the nodes from a node's parent up to the root;
#' - [children()], [parent()]: the children and the parent of a node;
#' - [clade_size()]: the number of tips (or nodes) under each node;
#' - [node_distance()]: the number of edges, or the sum of branch lengths,
#'   between two nodes; [node_depth()]: the same from the root;
#' - [is_monophyletic()]: whether tips are exactly the tips of a clade;
#' - [keep_tips()], [drop_tips()], [extract_clade()]: the tree cut down to
#'   some tips, or to a clade, as a new index;
#' - [node_label()]: the tip or node label of each id.
#'
#' Trees are read and written natively, without recursion:
#'
#' - [read_tree()]: the indexes of the trees of a Newick or Nexus file
#'   (plain or compressed), pipe, connection or text, numbered as ape
#'   numbers them; several trees give a list (see [tree_list-methods]);
#' - [write_tree()]: Newick text of an index, or of a list of them;
#' - [as_phylo()]: the ape `phylo` object of an index, or the `multiPhylo`
#'   of a list.
#'
#' With ape loaded, [ape::Ntip()], [ape::Nnode()] and [ape::Nedge()] count
#' the tips, nodes and edges of an index (see [ape-counts]).
#'
#' The answers agree with ape, phangorn and castor on `phylo` objects; the
#' examples of each help page show them side by side. A tree index can be
#' saved, or sent to the workers of a socket cluster, like any R object: the
#' index is rebuilt from its edge list on its first query there.
#' @section Masking:
#' Other phylogenetics packages export some of the same names:
#'
#' | name | also exported by |
#' |---|---|
#' | `is_monophyletic` | castor |
#' | `node_depth` | ape |
#' | `read_tree` | castor |
#' | `tree_distance` | castor |
#' | `write_tree` | castor |
#'
#' phangorn exports none of them. A package attached after dendrokit
#' (`library(castor)` last) masks its names, and a call by the bare name
#' then reaches the other package's object. castor's functions take other
#' arguments, and their errors do not say so: `read_tree(file)` says "Could not parse Newick string",
#' `write_tree(tree)` "Expecting a single value", and
#' `is_monophyletic(tree, tips)` "Unknown tip name", whatever the tips. ape's
#' `node_depth` is a native routine, not a function: calls such as
#' `node_depth(tree, node)` or `sapply(trees, node_depth, node)` still
#' reach dendrokit's, but the bare name taken as a value
#' (`depth <- node_depth`) is ape's. Call `dendrokit::read_tree()` and so
#' on, or attach dendrokit last.
#'
#' @keywords internal
#' @useDynLib dendrokit, .registration = TRUE
#' @importFrom Rcpp sourceCpp
#' @importFrom methods new
#' @examples
#' tree <- tree_index(rbind(c(1, 2), c(1, 3), c(2, 4), c(2, 5), c(3, 6)))
#' common_ancestor(tree, 4, c(5, 6))
#' descendants(tree, 1, tips_only = TRUE)
#'
#' if (requireNamespace("ape", quietly = TRUE)) {
#'   set.seed(1)
#'   phy <- ape::rtree(10)
#'   tree <- tree_index(phy)
#'   print(common_ancestor(tree, c("t1", "t2", "t3")))
#'   print(ape::getMRCA(phy, c("t1", "t2", "t3")))
#'   print(clade_size(tree, common_ancestor(tree, c("t1", "t2", "t3"))))
#' }
"_PACKAGE"

# The class of the label vectors that read trees keep (src/r/label_vector.h)
# must be known before any is made or read back from a saved index.
.onLoad <- function(libname, pkgname) {
  .Call(`_dendrokit_rcpp_registerLabelVectors`, getLoadedDLLs()[[pkgname]][["path"]])
}
