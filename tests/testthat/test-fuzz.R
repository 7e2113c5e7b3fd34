# Seeded random calls of every registered routine with arguments of every
# kind R has, each drawn by the routine's row of the routine table
# (helper-routines.R). Each call must end in a value or in one of the errors
# the routines raise, and the session must survive; tools/check-valgrind.sh
# and tools/check-sanitizers.sh run this file to show memory faults on such
# input.

# Calls per routine, so that each routine keeps its share as routines are
# added. Valgrind runs the same count: these calls are its only view of
# arguments of every kind R has, and they cost it well under a minute.
fuzz_calls_per_routine <- 200L

registered_routines <- function() {
  vapply(getDLLRegisteredRoutines("dendrokit")$.Call, `[[`, "", "name", USE.NAMES = FALSE)
}

# The value, or the condition that ended the call. R's coercion warnings are
# muffled; `warning_unwinds` turns a warning into the call's outcome instead,
# so that it unwinds through the routine.
outcome_of <- function(call, warning_unwinds = FALSE) {
  if (warning_unwinds) return(tryCatch(call(), warning = identity, error = identity))
  withCallingHandlers(
    tryCatch(call(), error = identity),
    warning = function(w) invokeRestart("muffleWarning")
  )
}

routine_error_classes <- c(
  "Rcpp::not_compatible", "Rcpp::not_a_matrix", "Rcpp::exception", "std::length_error", "dendrokit::Refusal"
)
handle_refusals <- c(
  "external pointer is not valid", "external pointer is not a tree index made by dendrokit"
)

# What is wrong with one outcome, or "" when nothing is.
outcome_fault <- function(outcome, row, drawn, warning_unwinds) {
  if (inherits(outcome, "warning")) {
    return(if (warning_unwinds) "" else "a warning escaped the handler")
  }
  if (inherits(outcome, "condition")) {
    if (!inherits(outcome, "C++Error") || !class(outcome)[1] %in% routine_error_classes) {
      return(paste("unexpected condition class", paste(class(outcome), collapse = "/")))
    }
    if (identical(drawn$tree_kind, "live") && conditionMessage(outcome) %in% handle_refusals) {
      return("a live handle was refused")
    }
    return("")
  }
  if (identical(row$answers, "externalptr")) {
    bare_handle <- typeof(outcome) == "externalptr" && is.null(attributes(outcome))
    return(if (bare_handle) "" else "not a bare handle")
  }
  # Names (a failed match's list) and dim (kept from ids given as a matrix) only.
  if (!all(names(attributes(outcome)) %in% c("names", "dim"))) return("not a bare vector")
  if (!typeof(outcome) %in% row$answers) return(paste("a vector of type", typeof(outcome)))
  row$check(drawn$args, outcome)
}

describe_call <- function(index, routine, args, outcome, fault) {
  shown <- vapply(args, function(arg) {
    text <- paste(deparse(arg, nlines = 3L, width.cutoff = 60L), collapse = " ")
    if (nchar(text) > 120L) paste0(substr(text, 1L, 117L), "...") else text
  }, "")
  result <- if (inherits(outcome, "condition")) conditionMessage(outcome)
    else deparse(outcome, nlines = 1L)
  sprintf("call %d: %s(%s) -> %s: %s", index, routine, paste(shown, collapse = ", "), result, fault)
}

# The pool starts with one tree (with the ids and edge matrix it was built
# from) and one label table; routines whose row names a part of the pool
# add their values to it, replacing old ones once there are eight, so that
# finalizers run during the fuzz.
run_fuzz <- function(calls, routines) {
  pool <- list(
    handles = list(list(handle = call_build_tree(cbind(1:5, 2:6), 1L), ids = 1:6, edge = cbind(1:5, 2:6))),
    label_tables = list(call_build_label_table(c("a", "b"), "c"))
  )
  outcome_kinds <- matrix(0L, length(routines), 2L, dimnames = list(routines, c("value", "condition")))
  faults <- character(0)

  for (index in seq_len(calls)) {
    routine <- sample(routines, 1)
    row <- routine_table[[routine]]
    drawn <- row$draw(pool)
    warning_unwinds <- row$warning_unwinds(drawn$args)
    outcome <- outcome_of(function() do.call(.Call, c(list(routine, PACKAGE = "dendrokit"), drawn$args), quote = TRUE),
                          warning_unwinds)
    fault <- outcome_fault(outcome, row, drawn, warning_unwinds)
    kind <- if (inherits(outcome, "condition")) "condition" else "value"
    outcome_kinds[routine, kind] <- outcome_kinds[routine, kind] + 1L

    if (kind == "value" && fault == "" && !is.null(row$pool)) {
      kept <- if (row$pool == "handles") {
        ids <- unique(suppressWarnings(as.integer(c(drawn$args[[1]], drawn$args[[2]]))))
        list(handle = outcome, ids = ids, edge = drawn$args[[1]])
      } else {
        outcome
      }
      part <- pool[[row$pool]]
      part[[if (length(part) < 8L) length(part) + 1L else sample.int(8L, 1)]] <- kept
      pool[[row$pool]] <- part
    }
    if (fault != "") faults <- c(faults, describe_call(index, routine, drawn$args, outcome, fault))
    if (index %% 250L == 0L) gc(full = FALSE)
  }
  list(faults = faults, outcome_kinds = outcome_kinds)
}

test_that("every registered routine has a row in the routine table, and every row a routine", {
  expect_setequal(names(routine_table), registered_routines())
})

test_that("random calls with arguments of every kind end in a value or a routine error", {
  withr::local_seed(20240611)
  routines <- registered_routines()
  fuzz <- run_fuzz(fuzz_calls_per_routine * length(routines), routines)

  expect_identical(head(fuzz$faults, 10), character(0))
  # Every routine both answered and failed: the answers' checks ran, and
  # both ways out of every routine were taken.
  expect_true(
    all(fuzz$outcome_kinds > 0),
    label = paste(capture.output(print(fuzz$outcome_kinds)), collapse = "\n")
  )
})
