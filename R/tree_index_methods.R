#' Describe a tree index
#'
#' A tree index prints, formats and summarises as its numbers of nodes (the
#' distinct ids of its edge rows and root) and edges, its root and its range
#' of ids (those that are not `NA`), and, when it has them, its labels,
#' edge lengths and root edge. These figures are counted when the index is built, so
#' describing even a large index costs nothing.
#'
#' @param x,object A tree index made by [tree_index()], or for `print()` and
#'   `format()` also its summary.
#' @param ... Ignored.
#' @return `format()`: a character vector, one element per line. `summary()`:
#'   a list of class `"summary.dendrokit_tree"` with the elements `nodes`,
#'   `edges`, `root`, `min_id`, `max_id`, `tip_labels`, `node_labels` (their
#'   numbers), `edge_lengths` and `root_edge` (`TRUE` or `FALSE`).
#'   `print()` and `str()` return their argument invisibly.
#' @name tree_index-methods
#' @examples
#' tree <- tree_index(rbind(c(1, 2), c(1, 3), c(2, 4), c(2, 5), c(3, 6)))
#' tree
#' format(tree)
#' summary(tree)$nodes
#' str(list(tree = tree))
#'
#' # The counts of an ape tree, beside ape's own
#' if (requireNamespace("ape", quietly = TRUE)) {
#'   phy <- ape::rtree(5)
#'   print(tree_index(phy))
#'   print(c(nodes = ape::Ntip(phy) + ape::Nnode(phy), edges = ape::Nedge(phy)))
#' }
NULL

#' @rdname tree_index-methods
#' @export
summary.dendrokit_tree <- function(object, ...) {
  structure(list(
    nodes = object$node_count, edges = nrow(object$edge), root = object$root,
    min_id = object$min_id, max_id = object$max_id,
    tip_labels = length(object$tip_label), node_labels = length(object$node_label),
    edge_lengths = !is.null(object$edge_length), root_edge = !is.null(object$root_edge)
  ), class = "summary.dendrokit_tree")
}

#' @rdname tree_index-methods
#' @export
format.summary.dendrokit_tree <- function(x, ...) {
  kept <- c(
    if (x$tip_labels > 0) count_of(x$tip_labels, "tip label"),
    if (x$node_labels > 0) count_of(x$node_labels, "node label"),
    if (x$edge_lengths) "edge lengths",
    if (x$root_edge) "a root edge"
  )
  c(
    "<dendrokit tree index>",
    sprintf(
      "%s, %s, root %s, ids %s to %s",
      count_of(x$nodes, "node"), count_of(x$edges, "edge"),
      format_id(x$root), format_id(x$min_id), format_id(x$max_id)
    ),
    if (length(kept) > 0) paste("with", paste_and(kept))
  )
}

#' @rdname tree_index-methods
#' @export
format.dendrokit_tree <- function(x, ...) format(summary(x))

#' @rdname tree_index-methods
#' @export
print.dendrokit_tree <- function(x, ...) {
  cat(format(x), sep = "\n")
  invisible(x)
}

#' @rdname tree_index-methods
#' @export
print.summary.dendrokit_tree <- print.dendrokit_tree

#' @rdname tree_index-methods
#' @importFrom utils str
#' @export
str.dendrokit_tree <- function(object, ...) {
  lines <- format(object)
  cat(lines[[1]], " ", paste(lines[-1], collapse = "; "), "\n", sep = "")
  invisible(object)
}

count_of <- function(n, noun, plural = paste0(noun, "s")) {
  paste(format(n, big.mark = ",", scientific = FALSE), if (n == 1) noun else plural)
}

format_id <- function(id) format(id, scientific = FALSE)

paste_and <- function(words) {
  if (length(words) == 1) return(words)
  paste(paste(words[-length(words)], collapse = ", "), "and", words[length(words)])
}
