#' Plot a tree index
#'
#' `plot()` of a tree index draws its `phylo` object, as [as_phylo()] gives
#' it, with ape's `plot.phylo()`: the same picture as `plot(as_phylo(x))`,
#' tip and node labels included (an index built from an edge list shows its
#' ids as labels). A list of indexes is drawn as ape draws a `multiPhylo`,
#' one tree per page. ape, which the package suggests, must be installed;
#' without it the call is an error of class `"dendrokit_error"` that says
#' so.
#'
#' @param x A tree index, or a list of them of class `"dendrokit_trees"`.
#' @param ... Passed to ape's `plot.phylo()`, such as `show.node.label`,
#'   `type` or `cex`.
#' @return What ape's plot returns, invisibly.
#' @seealso [as_phylo()].
#' @name plot.dendrokit_tree
#' @examples
#' if (requireNamespace("ape", quietly = TRUE)) {
#'   tree <- read_tree(text = "(((a:1,b:2)x:3,c:4)y:5,(d:6,e:7)z:8)r;")
#'   plot(tree, show.node.label = TRUE)
#'   plot(keep_tips(tree, c("a", "c", "d")))
#' }
NULL

#' @rdname plot.dendrokit_tree
#' @importFrom graphics plot
#' @export
plot.dendrokit_tree <- function(x, ...) plot_with_ape(x, sys.call(), ...)

#' @rdname plot.dendrokit_tree
#' @export
plot.dendrokit_trees <- function(x, ...) plot_with_ape(x, sys.call(), ...)

# ape draws the phylo (or multiPhylo) of `trees`; its plot methods are
# found once its namespace is loaded.
plot_with_ape <- function(trees, call, ...) {
  if (!requireNamespace("ape", quietly = TRUE)) {
    abort("plotting a tree needs the ape package, which is not installed: install it, then plot again", call)
  }
  invisible(plot(as_phylo(trees), ...))
}
