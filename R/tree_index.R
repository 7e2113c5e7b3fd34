#' Build a tree index
#'
#' Indexes a rooted tree once, so that [common_ancestor()], [node_path()],
#' [descendants()] and [non_descendants()] can then answer any number of
#' queries on it without walking the whole tree again.
#'
#' The tree is given as an edge matrix: one row per edge, the parent's id in
#' the first column and the child's id in the second; further columns are
#' ignored. Node ids are any 32-bit integers: 0, negative ids and `NA` are
#' ordinary ids, and ids need not be contiguous. A double or logical matrix
#' is coerced to integer. An edge matrix that leads from the root back into
#' itself (a cycle) is an error.
#'
#' A `phylo` object (as made by the ape package, or any list of class
#' `"phylo"` with an `edge` matrix and `tip.label`) is indexed by its `edge`
#' matrix, with the root `length(tip.label) + 1` as in ape's numbering; no
#' phylogenetics package is needed for this.
#'
#' @section Saved indexes:
#' The index lives in native memory, which [saveRDS()] and [serialize()] do
#' not save. A tree index therefore keeps the edge matrix and the root it was
#' built from: after [readRDS()] the first query rebuilds the index and keeps
#' it for later queries. The rebuilt index has forgotten the ids that earlier
#' [common_ancestor()] calls added (see there).
#'
#' Copies of a tree index share one native index, like environments do.
#'
#' @param edge An integer matrix with at least two columns (parent, child),
#'   or a `phylo` object.
#' @param root The id of the root. When missing, the root of an edge matrix
#'   is the only id of its first column that never occurs in its second
#'   column (an error if there is no such id or more than one), and the root
#'   of a `phylo` object is its number of tips plus one.
#' @section Errors:
#' The checks made in R (a root that cannot be inferred, a `phylo` object
#' without an edge matrix or tips, an object passed as `tree` that is no tree
#' index, id vectors of incompatible lengths) raise errors of class
#' `"dendrokit_error"`. Every other error comes from the native routines,
#' with their own message and class (such as `"Rcpp::not_a_matrix"`), each
#' followed by `"C++Error"`.
#'
#' @return A tree index: an object of class `"dendrokit_tree"`, which prints
#'   its numbers of nodes and edges, its root and its range of ids. Pass it
#'   as `tree` to the query functions; [tree_handle()] gives its native
#'   handle.
#' @seealso [common_ancestor()], [node_path()], [descendants()] for the
#'   queries.
#' @export
#' @examples
#' #     1
#' #    / \
#' #   2   3
#' #  / \   \
#' # 4   5   6
#' edge <- rbind(c(1, 2), c(1, 3), c(2, 4), c(2, 5), c(3, 6))
#' tree <- tree_index(edge)
#' tree
#' common_ancestor(tree, 4, 6)
#'
#' # Ids need not be 1 to n, and the root may be given.
#' tree_index(rbind(c(-10, 0), c(-10, 70)), root = -10)
#'
#' # A phylo-like list: two tips (1 and 2) under the root 3.
#' phylo <- structure(
#'   list(edge = rbind(c(3L, 1L), c(3L, 2L)), tip.label = c("a", "b"),
#'        Nnode = 1L),
#'   class = "phylo"
#' )
#' tree_index(phylo)
tree_index <- function(edge, root) {
  if (inherits(edge, "phylo")) {
    phylo <- edge
    if (!is.list(phylo) || !is.matrix(phylo$edge)) {
      abort("the phylo object has no `edge` matrix", sys.call())
    }
    edge <- phylo$edge
    if (missing(root)) {
      if (is.null(phylo$tip.label)) {
        abort("the phylo object has no `tip.label` to count its tips by; pass `root`", sys.call())
      }
      root <- length(phylo$tip.label) + 1L
    }
  } else if (missing(root)) {
    root <- infer_root(edge, sys.call())
  }
  handle <- .Call(`_dendrokit_rcpp_buildTree`, edge, root)
  new_tree_index(handle, edge, root)
}

# The only id of the parent column that is no child; the user has to name
# the root when there is none (a cycle, an empty matrix) or several (a
# forest).
infer_root <- function(edge, call) {
  if (!is.matrix(edge) || ncol(edge) < 2) {
    abort("cannot infer the root: `edge` is not a matrix with two columns; pass `root`", call)
  }
  if (nrow(edge) == 0) {
    abort("cannot infer the root of an edge matrix without rows; pass `root`", call)
  }
  tops <- unique(edge[!edge[, 1] %in% edge[, 2], 1])
  if (length(tops) == 0) {
    abort("cannot infer the root: every id of column 1 of `edge` also occurs in column 2; pass `root`", call)
  }
  if (length(tops) > 1) {
    shown <- paste(c(utils::head(tops, 5), if (length(tops) > 5) "..."), collapse = ", ")
    abort(sprintf(
      "cannot infer the root: %d ids of column 1 of `edge` never occur in column 2 (%s); pass `root`",
      length(tops), shown
    ), call)
  }
  tops
}

# The index is an environment so that a handle rebuilt after unserialize()
# is stored where every copy of the index finds it. It keeps what the handle
# was built from, unchanged, so that the rebuild gets the same arguments.
new_tree_index <- function(handle, edge, root) {
  index <- new.env(parent = emptyenv())
  index$handle <- handle
  index$edge <- edge
  index$root <- root
  index$max_id <- largest_id(edge, root)
  class(index) <- "dendrokit_tree"
  index
}

# The ids the tree names: the first two columns of the edge matrix and the
# root (a matrix with fewer columns names fewer).
tree_ids <- function(edge, root) {
  c(edge[, seq_len(min(ncol(edge), 2))], root)
}

largest_id <- function(edge, root) {
  ids <- tree_ids(edge, root)
  ids <- ids[!is.na(ids)]
  if (length(ids) == 0) NA_integer_ else max(ids)
}

#' The native handle of a tree index
#'
#' Gives the external pointer that the package's native routines take as
#' their `tree` argument. A handle that came back null from [readRDS()] or
#' [unserialize()] is rebuilt here first, from the edge matrix and root that
#' the tree index keeps, and stored in the index for later calls.
#'
#' Most users never need this: the query functions call it themselves.
#'
#' @param tree A tree index made by [tree_index()].
#' @return An external pointer to the native index.
#' @export
#' @examples
#' tree <- tree_index(rbind(c(1, 2), c(1, 3)))
#' tree_handle(tree)
#'
#' restored <- unserialize(serialize(tree, NULL))
#' tree_handle(restored)  # rebuilt
tree_handle <- function(tree) {
  open_handle(tree)
}

# Every query takes its handle from here; `call` is the exported function's
# call, for the error.
open_handle <- function(tree, call = sys.call(-1)) {
  if (!inherits(tree, "dendrokit_tree")) {
    abort(sprintf(
      "`tree` must be a tree index made by tree_index(), not an object of class \"%s\"",
      class(tree)[1]
    ), call)
  }
  if (identical(tree$handle, null_handle)) {
    tree$handle <- .Call(`_dendrokit_rcpp_buildTree`, tree$edge, tree$root)
  }
  tree$handle
}

# A null external pointer to compare handles with; made once, since new()
# costs more than a query.
null_handle <- new("externalptr")

#' @export
print.dendrokit_tree <- function(x, ...) {
  ids <- tree_ids(x$edge, x$root)
  id_range <- suppressWarnings(range(ids, na.rm = TRUE))
  cat("<dendrokit tree index>\n")
  cat(sprintf(
    "%s, %s, root %s, ids %s to %s\n",
    count_of(length(unique(ids)), "node"), count_of(nrow(x$edge), "edge"),
    format_id(x$root), format_id(id_range[1]), format_id(id_range[2])
  ))
  invisible(x)
}

count_of <- function(n, noun) {
  paste(format(n, big.mark = ",", scientific = FALSE), if (n == 1) noun else paste0(noun, "s"))
}

format_id <- function(id) format(id, scientific = FALSE)

# Errors raised by the R layer carry the class "dendrokit_error" and, as
# `call`, the call of the exported function that the user made.
abort <- function(message, call) {
  stop(errorCondition(message, class = "dendrokit_error", call = call))
}
