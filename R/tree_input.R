# Reading what tree_index() is given: the edge list, its root, the labels and
# the edge lengths, each checked before any native work.

# The integer matrix whose first two columns are the parent and child ids of
# `edge`: a matrix, or of a data frame the columns named parent and child (in
# any case, in either order), or else its first two columns.
edge_matrix <- function(edge, call) {
  if (is.data.frame(edge)) {
    check_two_columns(edge, "data frame", call)
    named <- match(c("parent", "child"), tolower(names(edge)))
    columns <- if (anyNA(named)) 1:2 else named
    shown <- if (anyNA(named)) sprintf("edge[[%d]]", columns) else paste0("edge$", names(edge)[columns])
    return(cbind(as_ids(edge[[columns[1]]], shown[1], call), as_ids(edge[[columns[2]]], shown[2], call)))
  }
  if (!is.matrix(edge)) {
    abort(sprintf(
      "`edge` must be a matrix or a data frame of (parent, child) rows, or a phylo object, not %s",
      describe_type(edge)
    ), call)
  }
  check_two_columns(edge, "matrix", call)
  # Further columns are no ids of the tree: only an integer matrix, which
  # needs no conversion, keeps them.
  if (!is.integer(edge) && ncol(edge) > 2) edge <- edge[, 1:2, drop = FALSE]
  as_ids(edge, "edge", call)
}

check_two_columns <- function(edge, what, call) {
  if (ncol(edge) < 2) {
    abort(sprintf(
      "`edge` must have two columns, parent and child; this %s has %d", what, ncol(edge)
    ), call)
  }
}

# The only id of the parent column that is no child; the user has to name
# the root when there is none (a cycle, an empty matrix) or several (a
# forest).
infer_root <- function(edge, call) {
  if (nrow(edge) == 0) {
    abort("cannot infer the root of an edge matrix without rows; pass `root`", call)
  }
  tops <- unique(edge[!edge[, 1] %in% edge[, 2], 1])
  if (length(tops) == 1) return(tops)
  # Read the other way round, the rows would have one root: the columns
  # may well be swapped.
  swapped <- length(unique(edge[!edge[, 2] %in% edge[, 1], 2])) == 1
  advice <- if (swapped) "; are the columns swapped? Column 1 must hold the parents" else "; pass `root`"
  if (length(tops) == 0) {
    abort(paste0("cannot infer the root: every id of column 1 of `edge` also occurs in column 2", advice), call)
  }
  shown <- paste(c(utils::head(tops, 5), if (length(tops) > 5) "..."), collapse = ", ")
  abort(sprintf(
    "cannot infer the root: %d ids of column 1 of `edge` never occur in column 2 (%s)%s",
    length(tops), shown, advice
  ), call)
}

# A phylo object's labels as text. Numbers (support values, as
# ape::consensus(), prop.clades() and phangorn::maxCladeCred() give them)
# and logicals become the text that ape::write.tree() writes for them,
# as.character()'s, so that both packages name a node alike; NA stays NA,
# no label.
labels_of <- function(labels, field, call) {
  if (is.null(labels) || is.character(labels)) return(labels)
  if (is.numeric(labels) || is.logical(labels)) return(as.character(labels))
  abort(sprintf("the phylo object's `%s` must be a character vector, not %s", field, describe_type(labels)), call)
}

# The edge lengths given as `what` (the argument or the phylo object's
# field): NULL, or a double per edge row.
edge_lengths <- function(lengths, rows, what, call) {
  if (is.null(lengths)) return(NULL)
  if (!is.numeric(lengths) || is.factor(lengths)) {
    abort(sprintf("%s must be numbers, one per edge row, not %s", what, describe_type(lengths)), call)
  }
  if (length(lengths) != rows) {
    abort(sprintf("%s must have one number per edge row: %d rows, %d lengths", what, rows, length(lengths)), call)
  }
  as.double(lengths)
}

# A phylo object's node labels name its inner nodes (the distinct ids of
# the parent column, ape's Nnode) in id order: labels of another number
# would name the wrong nodes. None at all (NULL or character(0)) is no
# labels, as ape writes it.
node_labels_of <- function(labels, edge, call) {
  labels <- labels_of(labels, "node.label", call)
  if (length(labels) == 0) return(NULL)
  inner_nodes <- length(unique(edge[, 1]))
  if (length(labels) != inner_nodes) {
    abort(sprintf(
      "the phylo object's `node.label` must have one label per inner node (Nnode): %s in its edge matrix, %s",
      count_of(inner_nodes, "inner node"), count_of(length(labels), "label")
    ), call)
  }
  labels
}

root_edge_of <- function(root_edge, call) {
  if (is.null(root_edge)) return(NULL)
  if (!is.numeric(root_edge) || is.factor(root_edge) || length(root_edge) != 1) {
    abort(sprintf("the phylo object's `root.edge` must be one number, not %s", describe_type(root_edge)), call)
  }
  as.double(root_edge)
}
