# The package's conditions: the errors that the R layer raises, the bridge
# that turns the native routines' refusals into such errors, and the
# formatting of values that messages show.

# Errors raised by the R layer carry the class "dendrokit_error" and, as
# `call`, the call of the exported function that the user made; those that
# come from a native refusal also its `kind` and, for a fault in a text, its
# `position`: c(line =, column =, byte =).
abort <- function(message, call, kind = NULL, position = NULL) {
  condition <- errorCondition(message, class = "dendrokit_error", call = call)
  condition$kind <- kind
  condition$position <- position
  stop(condition)
}

# A flag argument: TRUE or FALSE, nothing else.
check_flag <- function(value, arg, call) {
  if (!isTRUE(value) && !isFALSE(value)) abort(sprintf("`%s` must be TRUE or FALSE", arg), call)
}

# Evaluates the call of a routine that may refuse its input (the lineage
# routines, the checked build, the reading and writing of tree text). Its
# refusals carry a `kind` (the RefusalKind of src/core/common/refusals.h,
# such as "node_outside_tree") and, for a text, a `position`: they become
# "dendrokit_error" conditions with the user's call, the same kind and
# position. Every other error passes unchanged.
refusing_call <- function(routine_call, call) {
  force(call)
  withCallingHandlers(routine_call, error = function(error) {
    if (!is.null(error$kind)) abort(conditionMessage(error), call, kind = error$kind, position = error$position)
  })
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

# One of `choices`, refused otherwise.
check_choice <- function(value, choices, arg, call) {
  if (!is.character(value) || length(value) != 1 || !value %in% choices) {
    abort(sprintf("`%s` must be one of %s, not %s", arg, paste0("\"", choices, "\"", collapse = ", "),
                  shown_value(value)), call)
  }
}
