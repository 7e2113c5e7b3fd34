# The one way ids enter the package from R: every id argument of every
# function goes through node_ids(), or through as_ids() where there is no
# tree yet (tree_index()'s edge and root). The routines themselves then get
# integers, and what a function prints or bounds by comes from the same
# integers that it indexed.
#
# Accepted: integers as they are (no copy, no pass over them); doubles and
# logicals that are whole numbers in R's integer range, NA being the NA id;
# text, and a factor read as its labels' text, naming a tip or node label of
# the tree or spelling such a number. Everything else is an error that
# names the argument and its first bad value.

# Validated integer ids of `x` for the queries on `tree`, labels resolved.
node_ids <- function(tree, x, arg = deparse(substitute(x)), call = sys.call(-1)) {
  if (is.integer(x) && !is.factor(x)) return(x)
  as_ids(x, arg, call, label_table(tree))
}

# The same without a tree: text can only spell numbers.
as_ids <- function(x, arg, call, labels = NULL) {
  if (is.factor(x)) return(as_ids(levels(x)[x], arg, call, labels))
  switch(typeof(x),
    integer = x,
    double = whole_number_ids(x, arg, call),
    logical = {
      storage.mode(x) <- "integer"
      x
    },
    character = text_ids(x, labels, arg, call),
    NULL = integer(),
    abort(sprintf(
      "`%s` must hold node ids (whole numbers or labels), not %s%s", arg, describe_type(x),
      if ((is.atomic(x) || is.list(x)) && length(x) > 0) sprintf("; its first element is %s", shown_value(x[[1]])) else ""
    ), call)
  )
}

whole_number_ids <- function(x, arg, call) {
  ids <- .Call(`_dendrokit_rcpp_checkWholeNumberIds`, x)
  if (is.integer(ids)) return(ids)
  abort(sprintf(
    "`%s` must hold whole numbers within R's integer range (+/-2147483647); element %.0f is %s",
    arg, ids, shown_value(x[[ids]])
  ), call)
}

text_ids <- function(x, labels, arg, call) {
  ids <- .Call(`_dendrokit_rcpp_matchTextIds`, labels, x)
  if (is.integer(ids)) return(ids)
  shown <- encodeString(x[ids$position], quote = "\"")
  more <- if (ids$count > length(shown)) sprintf(", and %.0f more", ids$count - length(shown)) else ""
  if (is.null(labels)) {
    abort(sprintf(
      "`%s` holds text that spells no whole number: %s%s", arg, paste(shown, collapse = ", "), more
    ), call)
  }
  failures <- sprintf("%s (%s)", shown, ifelse(ids$ambiguous, "a label of several nodes", "unknown label"))
  abort(sprintf("`%s` names no single node with %s%s", arg, paste(failures, collapse = ", "), more), call)
}

# One id, for arguments that take exactly one.
single_id <- function(ids, arg, call) {
  if (length(ids) != 1) abort(sprintf("`%s` must be one node id, not %d", arg, length(ids)), call)
  ids
}

# "a list", "a factor", "an integer vector", "a double array", "an object of type closure", ...
describe_type <- function(x) {
  kind <- if (is.data.frame(x)) {
    "data frame"
  } else if (is.factor(x)) {
    "factor"
  } else if (is.list(x)) {
    "list"
  } else if (is.atomic(x)) {
    paste(typeof(x), if (is.null(dim(x))) "vector" else "array")
  } else {
    paste("object of type", typeof(x))
  }
  paste(if (grepl("^[aeiou]", kind)) "an" else "a", kind)
}

shown_value <- function(value) {
  if (is.character(value)) return(encodeString(value, quote = "\""))
  if (is.atomic(value) && length(value) == 1) return(as.character(value))
  paste(deparse(value, nlines = 1L, width.cutoff = 40L), collapse = "")
}
