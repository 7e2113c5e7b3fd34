#' @details
#' Build an index once with [tree_index()], from an edge matrix or a `phylo`
#' object, then query it as often as needed: [common_ancestor()],
#' [node_path()], [descendants()] and [non_descendants()].
#' @keywords internal
#' @useDynLib dendrokit, .registration = TRUE
#' @importFrom Rcpp sourceCpp
#' @importFrom methods new
"_PACKAGE"
