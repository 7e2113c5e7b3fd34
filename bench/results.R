# The benchmark's figures for the plot: one CSV file per measuring script in
# bench/results/, each row one query, package and tree size, with the
# columns query, package, tips, seconds_per_query and queries_per_call.
# bench/plot.R draws every file it finds there.

results_dir <- file.path(bench_dir, "results")

write_results <- function(rows, name) {
  dir.create(results_dir, showWarnings = FALSE)
  utils::write.csv(rows, file.path(results_dir, paste0(name, ".csv")), row.names = FALSE)
}

read_results <- function() {
  files <- list.files(results_dir, pattern = "\\.csv$", full.names = TRUE)
  do.call(rbind, lapply(files, utils::read.csv, stringsAsFactors = FALSE))
}
