# Stand-in until labels arrive: ids as R coerces them to integer; a label
# (a character vector) is refused.
node_ids <- function(tree, x, arg = deparse(substitute(x))) {
  if (is.character(x) || is.list(x)) {
    abort(sprintf("`%s` must hold node ids", arg), sys.call(-1))
  }
  suppressWarnings(as.integer(x))
}
