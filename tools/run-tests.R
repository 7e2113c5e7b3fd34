# Runs tests/testthat against the installed package and prints the closing
# count; quits with status 1 on any failure, error or warning. On a terminal
# it shows testthat's progress; otherwise (a log, a pipe, CI) one line per
# test file, each failure, error and warning in full under its file's line,
# and each skip in one line.

# One line per file, written when the file is done, so that a log shows how
# far a run got.
CompactReporter <- R6::R6Class("CompactReporter",
  inherit = testthat::Reporter,
  public = list(
    file = NULL,
    counts = NULL,
    issues = NULL,
    started = NULL,

    start_file = function(filename) {
      self$file <- basename(filename)
      self$counts <- c(passed = 0L, failed = 0L, skipped = 0L, warnings = 0L)
      self$issues <- character(0)
      self$started <- proc.time()[["elapsed"]]
    },

    add_result = function(context, test, result) {
      kind <- if (inherits(result, "expectation_success")) {
        "passed"
      } else if (inherits(result, "expectation_skip")) {
        "skipped"
      } else if (inherits(result, "expectation_warning")) {
        "warnings"
      } else {
        "failed"
      }
      self$counts[[kind]] <- self$counts[[kind]] + 1L
      if (kind == "passed") return(invisible())
      where <- if (is.null(result$srcref)) "" else sprintf(" (line %d)", result$srcref[[1L]])
      if (kind == "skipped") {
        self$issues <- c(self$issues, sprintf("  skipped: %s%s: %s", test, where, conditionMessage(result)))
      } else {
        heading <- if (kind == "warnings") "WARNING" else if (inherits(result, "expectation_error")) "ERROR" else "FAILURE"
        message_lines <- strsplit(conditionMessage(result), "\n", fixed = TRUE)[[1L]]
        self$issues <- c(self$issues, sprintf("  %s in %s%s:", heading, test, where), paste0("    ", message_lines))
      }
    },

    end_file = function() {
      counts <- self$counts
      self$cat_line(sprintf(
        "%-32s %5d passed, %d failed, %d skipped, %d warnings (%.1f s)",
        self$file, counts[["passed"]], counts[["failed"]],
        counts[["skipped"]], counts[["warnings"]], proc.time()[["elapsed"]] - self$started
      ))
      for (line in self$issues) self$cat_line(line)
    }
  )
)

# The project's own runs are no CRAN check: tests that start processes run.
Sys.setenv(NOT_CRAN = "true")
reporter <- if (isatty(stdout())) {
  testthat::ProgressReporter$new(show_praise = FALSE)
} else {
  CompactReporter$new()
}
results <- as.data.frame(testthat::test_dir(
  "tests/testthat",
  package = "dendrokit",
  load_package = "installed",
  reporter = reporter,
  stop_on_failure = FALSE,
  stop_on_warning = FALSE
))
passed <- sum(results$passed)
failed <- sum(results$failed) + sum(results$error)
warned <- sum(results$warning)
if (warned > 0) message(warned, " warning(s) reported by testthat")
cat(sprintf("tests: %d passed, %d failed\n", passed, failed))
quit(status = if (failed > 0 || warned > 0) 1 else 0)
