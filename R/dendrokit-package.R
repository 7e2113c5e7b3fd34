#' @keywords internal
#' @useDynLib dendrokit, .registration = TRUE
#' @importFrom Rcpp sourceCpp
"_PACKAGE"
