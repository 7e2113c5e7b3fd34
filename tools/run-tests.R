# Runs tests/testthat against the installed package and prints the closing
# count; quits with status 1 on any failure, error or warning.
results <- as.data.frame(testthat::test_dir(
  "tests/testthat",
  package = "dendrokit",
  load_package = "installed",
  reporter = testthat::ProgressReporter$new(show_praise = FALSE),
  stop_on_failure = FALSE,
  stop_on_warning = FALSE
))
passed <- sum(results$passed)
failed <- sum(results$failed) + sum(results$error)
warned <- sum(results$warning)
if (warned > 0) message(warned, " warning(s) reported by testthat")
cat(sprintf("tests: %d passed, %d failed\n", passed, failed))
quit(status = if (failed > 0 || warned > 0) 1 else 0)
