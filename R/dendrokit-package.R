#' @details
#' Build an index once with [tree_index()], from an edge matrix or a `phylo`
#' object, then query it as often as needed:
#' - common ancestors of pairs or sets of nodes: [common_ancestor()];
#' - the path between two nodes: [node_path()];
#' - a node's subtree and the ids outside it: [descendants()],
#'   [non_descendants()];
#' - lines of descent: [is_ancestor()], [ancestors()], [children()],
#'   [parent()];
#' - sizes and distances: [clade_size()], [node_distance()];
#' - labels of a `phylo` object's nodes: [node_label()].
#' @keywords internal
#' @useDynLib dendrokit, .registration = TRUE
#' @importFrom Rcpp sourceCpp
#' @importFrom methods new
"_PACKAGE"
