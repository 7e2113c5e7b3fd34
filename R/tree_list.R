#' A list of tree indexes
#'
#' [read_tree()] of a text of several trees, and [tree_index()] of a
#' `multiPhylo`, give a list of tree indexes of class `"dendrokit_trees"`,
#' named by the trees' names if they have any. It is a list like any other:
#' `[[`, `$`, `length()`, `names()`, `lapply()` and `[` (which keeps the
#' class) work on it, and every function that takes a list of indexes
#' ([write_tree()], [as_phylo()], [ape::Ntip()], ...) takes it. It prints in
#' a few lines, however many trees it holds: their number, their sizes in
#' brief and their first names.
#'
#' `c()` of such lists, of tree indexes, or of both, gives one list of class
#' `"dendrokit_trees"`, as ape's `c()` of `phylo` objects gives a
#' `multiPhylo`: the trees in the order given, named as `c()` names the
#' elements of lists (`c(a = tree, trees)` names the first tree `"a"`, the
#' others by their names in `trees`). It takes `phylo` and `multiPhylo`
#' objects among them too, indexed as [tree_index()] indexes them. Anything
#' else is an error of class `"dendrokit_error"` naming its place.
#'
#' @param x,object A list of tree indexes, or for `print()` and `format()`
#'   also its summary.
#' @param i Which trees to keep, as for any list.
#' @param ... For `c()`, the lists of tree indexes and the tree indexes to
#'   join; otherwise ignored.
#' @param recursive Ignored: the trees are joined as they are.
#' @return `summary()`: a list of class `"summary.dendrokit_trees"` with the
#'   elements `trees` (their number), `tips`, `nodes` and `edges` (one count
#'   per tree) and `names` (`NULL` for a list without names). `format()`: a
#'   character vector, one element per line. `print()` returns its argument
#'   invisibly; `[` and `c()` a list of class `"dendrokit_trees"`.
#' @seealso [tree_index-methods] for one index.
#' @name tree_list-methods
#' @examples
#' trees <- read_tree(text = c("((a,b),c);", "((a,c),b);", "(((a,b),c),d);"))
#' trees
#' trees[2:3]
#' summary(trees)$tips
#' lapply(trees, common_ancestor, "a", "b")
#' c(trees[1], more = read_tree(text = "((b,c),a);"))
NULL

# A list of tree indexes, as read_tree() and tree_index() give several.
tree_list <- function(indexes) structure(indexes, class = "dendrokit_trees")

# Whether `tree` is a list of trees rather than one: a plain list, a list of
# class "dendrokit_trees", or a multiPhylo.
is_tree_list <- function(tree) {
  inherits(tree, c("dendrokit_trees", "multiPhylo")) || (is.list(tree) && !is.object(tree))
}

# The trees of a list of them, as a plain list; those of a multiPhylo
# indexed, so that tip labels kept once for all its trees are each tree's.
trees_of_list <- function(trees, call) {
  if (inherits(trees, "multiPhylo")) return(unclass(indexes_of_multiphylo(trees, check = TRUE, call = call)))
  unclass(trees)
}

# The trees of a list of tree indexes, as a plain list; an element that is no
# index (put there by `[[<-`) is refused, a phylo object with the way to
# index it.
checked_trees <- function(trees, call) {
  trees <- unclass(trees)
  for (position in seq_along(trees)) {
    tree <- trees[[position]]
    if (!inherits(tree, "dendrokit_tree")) {
      shown <- if (inherits(tree, "phylo")) "a phylo object: index it with tree_index()" else describe_type(tree)
      abort(sprintf("element %d of the list is not a tree index but %s", position, shown), call)
    }
  }
  trees
}

#' @rdname tree_list-methods
#' @export
`[.dendrokit_trees` <- function(x, i) tree_list(unclass(x)[i])

#' @rdname tree_list-methods
#' @export
c.dendrokit_trees <- function(..., recursive = FALSE) {
  # c() dispatches internally, which names the method in sys.call(); the
  # user called c().
  call <- sys.call()
  call[[1]] <- quote(c)
  parts <- lapply(list(...), function(part) {
    if (inherits(part, c("dendrokit_tree", "phylo"))) list(as_tree_index(part, call)) else trees_of_list(part, call)
  })
  # c() of the parts as plain lists names the trees as it names any list's
  # elements: by the parts' names and the names within them.
  tree_list(checked_trees(do.call(c, parts), call))
}

#' @rdname tree_list-methods
#' @export
c.dendrokit_tree <- c.dendrokit_trees

#' @rdname tree_list-methods
#' @export
summary.dendrokit_trees <- function(object, ...) {
  trees <- checked_trees(object, sys.call())
  count <- function(of) vapply(trees, of, integer(1), USE.NAMES = FALSE)
  structure(list(
    trees = length(trees), tips = count(tip_count), nodes = count(function(tree) as.integer(tree$node_count)),
    edges = count(function(tree) nrow(tree$edge)), names = names(trees)
  ), class = "summary.dendrokit_trees")
}

#' @rdname tree_list-methods
#' @export
format.summary.dendrokit_trees <- function(x, ...) {
  header <- sprintf("<list of %s>", count_of(x$trees, "dendrokit tree index", "dendrokit tree indexes"))
  if (x$trees == 0) return(header)
  sizes <- sprintf(
    "%s, %s%s", count_range(x$tips, "tip"), count_range(x$nodes, "node"),
    if (x$trees > 1 && all(x$tips == x$tips[1]) && all(x$nodes == x$nodes[1])) " each" else ""
  )
  c(header, sizes, if (!is.null(x$names)) paste("names:", shown_names(x$names)))
}

#' @rdname tree_list-methods
#' @export
format.dendrokit_trees <- function(x, ...) format(summary(x))

#' @rdname tree_list-methods
#' @export
print.dendrokit_trees <- function(x, ...) {
  cat(format(x), sep = "\n")
  invisible(x)
}

#' @rdname tree_list-methods
#' @export
print.summary.dendrokit_trees <- print.dendrokit_trees

# "3 tips", or the range "3 to 5 tips" of counts that differ.
count_range <- function(counts, noun) {
  if (all(counts == counts[1])) return(count_of(counts[1], noun))
  sprintf("%s to %s", format(min(counts), big.mark = ",", scientific = FALSE), count_of(max(counts), noun))
}

# The first names, and how many there are in all.
shown_names <- function(names, shown = 3L) {
  quoted <- encodeString(utils::head(names, shown), quote = "\"")
  quoted[is.na(utils::head(names, shown))] <- "NA"
  if (length(names) <= shown) return(paste(quoted, collapse = ", "))
  sprintf("%s, ... (%s in all)", paste(quoted, collapse = ", "), format(length(names), big.mark = ","))
}
