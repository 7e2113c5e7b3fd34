# Reading and writing tree text: read_tree() against tree_index() of
# ape::read.tree() and against castor::read_tree() on a file that
# ape::write.tree() wrote, with the split of read_tree()'s time; write_tree()
# against ape::write.tree(); the time and peak memory of the largest reads,
# each in a fresh R process; the Open-Tree-shaped stand-in from its file to
# the first answer by label, with the split of that time; and a Nexus file of
# many trees against ape::read.nexus(). Returns markdown lines.
#
# Sourced by bench/benchmark.R, whose `seed`, progress() and clocks
# (measure.R) it uses; alone,
# with dendrokit installed where R finds it (--quick: smaller trees):
#   Rscript bench/read_write.R [--quick]

read_write_targets <- list(ape = 20, castor = 10, megabytes_per_second = 250, write = 100, nexus = 20,
                           large_seconds = 4, large_peak_bytes = 2e9, stand_in_seconds = 1, stand_in_peak_per_file = 3)


# Runs `code` (R source text that reads `path`) in a fresh R process after
# library(dendrokit); gives its elapsed seconds, the peak resident memory of
# the process in bytes, and the seconds of each step that the code timed
# with step(name, expression), which gives the expression's value.
time_in_fresh_process <- function(code, path) {
  script <- tempfile(fileext = ".R")
  on.exit(unlink(script))
  writeLines(c(
    "suppressMessages(library(dendrokit))",
    sprintf("path <- %s", deparse(path)),
    "steps <- numeric(0)",
    "step <- function(name, expression) {",
    "  started <- proc.time()[['elapsed']]",
    "  value <- expression",
    "  steps[[name]] <<- proc.time()[['elapsed']] - started",
    "  value",
    "}",
    "started <- proc.time()[['elapsed']]",
    code,
    "seconds <- proc.time()[['elapsed']] - started",
    "status <- readLines('/proc/self/status')",
    "peak <- as.numeric(gsub('[^0-9]', '', grep('^VmHWM', status, value = TRUE))) * 1024",
    "cat(seconds, peak, '\\n')",
    "cat(paste0(names(steps), '=', steps), '\\n')"
  ), script)
  output <- system2(file.path(R.home("bin"), "Rscript"), script, stdout = TRUE)
  values <- as.numeric(strsplit(trimws(output[length(output) - 1L]), " +")[[1]])
  timed <- strsplit(strsplit(trimws(output[length(output)]), " +")[[1]], "=", fixed = TRUE)
  steps <- stats::setNames(as.numeric(vapply(timed, `[`, "", 2L)), vapply(timed, `[`, "", 1L))
  list(seconds = values[[1]], peak = values[[2]], steps = steps[!is.na(steps)])
}

# A Newick file of a random tree of `n` tips, labelled by `labels`, with
# edge lengths, written by write_tree() (for sizes that ape writes too
# slowly).
random_tree_file <- function(n, labels) {
  set.seed(seed + n)
  edge <- random_tree_edges(n)
  phylo <- structure(list(edge = edge, edge.length = stats::runif(nrow(edge)), tip.label = labels, Nnode = n - 1L),
                     class = "phylo")
  path <- tempfile(fileext = ".tre")
  dendrokit::write_tree(dendrokit::tree_index(phylo), path)
  path
}

megabytes <- function(bytes) sprintf("%.1f MB", bytes / 1e6)

read_write_row <- function(operation, dendrokit, reference = "-", compared_with = "-", ratio = "-", target = "",
                           note = "") {
  data.frame(operation = operation, dendrokit = dendrokit, reference = reference, `compared with` = compared_with,
             ratio = ratio, target = target, note = note, check.names = FALSE, stringsAsFactors = FALSE)
}

measure_read_write <- function(quick) {
  n <- if (quick) 1e5L else 1e6L
  reps <- if (quick) 3L else 3L
  peer_reps <- if (quick) 2L else 1L
  rows <- list()
  add <- function(...) rows[[length(rows) + 1L]] <<- read_write_row(...)
  count <- function(x) format(x, big.mark = ",", scientific = FALSE)
  has_castor <- requireNamespace("castor", quietly = TRUE)

  progress("reading: ape::rtree(", count(n), ") written by ape::write.tree()")
  set.seed(seed + n)
  phy <- ape::rtree(n)
  path <- tempfile(fileext = ".tre")
  ape_write_seconds <- seconds_of(function() ape::write.tree(phy, path))
  size <- file.size(path)
  ours <- median_seconds(function() dendrokit::read_tree(path), reps)
  via_ape <- median_seconds(function() dendrokit::tree_index(ape::read.tree(path)), peer_reps)
  add(sprintf("read_tree() of %s tips (%s), to a query-ready index", count(n), megabytes(size)),
      format_seconds(ours), format_seconds(via_ape), "tree_index(ape::read.tree())", format_ratio(via_ape / ours),
      if (!quick) sprintf(">= %dx %s", read_write_targets$ape, if (via_ape / ours >= read_write_targets$ape) "met" else "MISSED") else "",
      "ratio: reference / dendrokit")
  if (has_castor) {
    via_castor <- median_seconds(function() castor::read_tree(file = path), peer_reps)
    add("", "", format_seconds(via_castor), "castor::read_tree()", format_ratio(via_castor / ours),
        if (!quick) sprintf(">= %dx %s", read_write_targets$castor, if (via_castor / ours >= read_write_targets$castor) "met" else "MISSED") else "")
  } else {
    add("", "", "not installed", "castor::read_tree()")
  }
  rate <- size / 1e6 / ours
  add("read_tree() throughput", sprintf("%.0f MB/s", rate), "", "", "",
      if (!quick) sprintf(">= %d MB/s %s", read_write_targets$megabytes_per_second, if (rate >= read_write_targets$megabytes_per_second) "met" else "MISSED") else "")

  # The split: the native routine from the path (reading the file, parsing,
  # storing the labels, building the index), the same on the text without
  # its tip labels, and what read_tree() adds in R (the index objects).
  read_trees <- function(text) .Call(dendrokit:::`_dendrokit_rcpp_readTreeIndexes`, text, FALSE)
  unlabelled <- charToRaw(gsub("t[0-9]+", "", rawToChar(readBin(path, "raw", size))))
  routine_seconds <- median_seconds(function() read_trees(path), reps)
  unlabelled_seconds <- median_seconds(function() read_trees(unlabelled), reps)
  read <- read_trees(path)
  objects_seconds <- median_seconds(function() lapply(read, dendrokit:::index_of_read_tree), reps)
  rm(unlabelled, read)
  add("  split: the native routine from the path (read, parse, labels, index)", format_seconds(routine_seconds))
  add("  split: the same on the text without tip labels, from memory", format_seconds(unlabelled_seconds))
  add("  split: the tip labels, read and stored", format_seconds(routine_seconds - unlabelled_seconds), "", "", "",
      "", "with labels minus without (the file read included)")
  add("  split: the index objects in R", format_seconds(objects_seconds))

  progress("writing: ", count(n / 10L), " tips")
  small <- ape::rtree(n / 10L)
  small_index <- dendrokit::tree_index(small)
  ours_write <- median_seconds(function() dendrokit::write_tree(small_index), reps)
  ape_write <- median_seconds(function() ape::write.tree(small), peer_reps)
  add(sprintf("write_tree() of %s tips", count(n / 10L)), format_seconds(ours_write), format_seconds(ape_write),
      "ape::write.tree()", format_ratio(ape_write / ours_write),
      if (!quick) sprintf(">= %dx %s", read_write_targets$write, if (ape_write / ours_write >= read_write_targets$write) "met" else "MISSED") else "")
  small_path <- tempfile(fileext = ".tre")
  ours_file_write <- median_seconds(function() dendrokit::write_tree(small_index, small_path), reps)
  ape_file_write <- median_seconds(function() ape::write.tree(small, small_path), peer_reps)
  add(sprintf("write_tree() of %s tips to a file", count(n / 10L)), format_seconds(ours_file_write),
      format_seconds(ape_file_write), "ape::write.tree() to a file", format_ratio(ape_file_write / ours_file_write))
  unlink(small_path)
  ours_big_write <- median_seconds(function() dendrokit::write_tree(dendrokit::tree_index(phy)), 1L)
  add(sprintf("write_tree() of %s tips (index built too)", count(n)), format_seconds(ours_big_write),
      format_seconds(ape_write_seconds), "ape::write.tree() to a file", format_ratio(ape_write_seconds / ours_big_write))
  rm(phy, small, small_index)

  large <- if (quick) 1e6L else 1e7L
  progress("scale: ", count(large), " tips")
  large_path <- random_tree_file(large, paste0("t", seq_len(large)))
  large_read <- time_in_fresh_process("tree <- read_tree(path)", large_path)
  large_met <- large_read$seconds < read_write_targets$large_seconds && large_read$peak < read_write_targets$large_peak_bytes
  add(sprintf("read_tree() of %s tips (%s), fresh R process", count(large), megabytes(file.size(large_path))),
      format_seconds(large_read$seconds), "", "", "",
      if (!quick) sprintf("< %d s and < %s %s", read_write_targets$large_seconds, megabytes(read_write_targets$large_peak_bytes),
                          if (large_met) "met" else "MISSED") else "",
      sprintf("peak memory of the process %s", megabytes(large_read$peak)))
  unlink(large_path)

  rows <- c(rows, measure_open_tree_stand_in(quick))

  nexus_trees <- if (quick) 300L else 3000L
  progress("Nexus: ", count(nexus_trees), " trees of 100 tips")
  set.seed(seed)
  trees <- ape::rmtree(nexus_trees, 100L)
  nexus_path <- tempfile(fileext = ".nex")
  ape::write.nexus(trees, file = nexus_path)
  ours_nexus <- median_seconds(function() dendrokit::read_tree(nexus_path), reps)
  ape_nexus <- median_seconds(function() ape::read.nexus(nexus_path), peer_reps)
  add(sprintf("read_tree() of a Nexus file of %s trees of 100 tips (%s)", count(length(trees)),
              megabytes(file.size(nexus_path))),
      format_seconds(ours_nexus), format_seconds(ape_nexus), "ape::read.nexus()", format_ratio(ape_nexus / ours_nexus),
      if (!quick) sprintf(">= %dx %s", read_write_targets$nexus, if (ape_nexus / ours_nexus >= read_write_targets$nexus) "met" else "MISSED") else "")
  unlink(c(path, nexus_path))

  c(
    "## Reading and writing tree text",
    "",
    markdown_table(do.call(rbind, rows)),
    "",
    "ratio: the peer's time / dendrokit's. Times are medians of a few runs (one for the slow peers), each after a full garbage collection."
  )
}

# The Open-Tree-shaped stand-in (bench/open_tree_stand_in.R): from its file
# to the first common_ancestor() of two tips by label, in a fresh R process
# after library(dendrokit), with the peak memory of that process; then the
# split of that time, step by step in another fresh process: the native
# routine from the path (reading the file, parsing, storing the labels,
# building the index), the same on the text without its labels (so the
# labels' share is the difference), R's readBin() of the file for
# comparison, the index objects in R, and the first lookup by label.
measure_open_tree_stand_in <- function(quick) {
  tips <- open_tree_tips(quick)
  progress("file to first answer by label: the Open-Tree-shaped stand-in, ", format(tips, big.mark = ","), " tips")
  path <- tempfile(fileext = ".tre")
  on.exit(unlink(path))
  tip_label <- write_open_tree_stand_in(path, tips, seed)
  size <- file.size(path)
  asked <- sprintf("%s, %s", deparse(tip_label[[1]]), deparse(tip_label[[tips]]))
  rm(tip_label)
  whole <- time_in_fresh_process(sprintf("tree <- read_tree(path); ancestor <- common_ancestor(tree, %s)", asked), path)
  # The steps as read_tree() takes them; the text without labels last, so
  # that making it disturbs nothing before.
  split <- time_in_fresh_process(c(
    "read_trees <- function(text) .Call(dendrokit:::`_dendrokit_rcpp_readTreeIndexes`, text, FALSE)",
    "trees <- step('routine', read_trees(path))",
    "tree <- step('objects', dendrokit:::index_of_read_tree(trees[[1]]))",
    sprintf("ancestor <- step('first_lookup', common_ancestor(tree, %s))", asked),
    "rm(trees, tree)",
    "bytes <- step('bytes', readBin(path, 'raw', file.size(path)))",
    "unlabelled <- charToRaw(gsub('[^(),;]+', '', rawToChar(bytes)))",
    "rm(bytes)",
    "invisible(gc())",
    "invisible(step('unlabelled', read_trees(unlabelled)))"
  ), path)
  steps <- split$steps
  peak_per_file <- whole$peak / size
  met <- whole$seconds < read_write_targets$stand_in_seconds && peak_per_file <= read_write_targets$stand_in_peak_per_file
  row <- function(...) read_write_row(...)
  list(
    row(sprintf("file to first common_ancestor() by label, the Open-Tree-shaped stand-in of %s tips (%s)",
                format(tips, big.mark = ","), megabytes(size)),
        format_seconds(whole$seconds), "", "", "",
        if (!quick) sprintf("< %d s and <= %dx the file %s", read_write_targets$stand_in_seconds,
                            read_write_targets$stand_in_peak_per_file, if (met) "met" else "MISSED") else "",
        sprintf("fresh R process; peak memory %s (%.1fx the file)", megabytes(whole$peak), peak_per_file)),
    row("  split: the native routine from the path (read, parse, labels, index)", format_seconds(steps[["routine"]])),
    row("  split: the same on the text without its labels, from memory", format_seconds(steps[["unlabelled"]])),
    row("  split: the labels, read and stored", format_seconds(steps[["routine"]] - steps[["unlabelled"]]), "", "", "",
        "", "with labels minus without (the file read included)"),
    row("  split: readBin() of the file, for comparison", format_seconds(steps[["bytes"]])),
    row("  split: the index objects in R", format_seconds(steps[["objects"]])),
    row("  split: the first lookup by label", format_seconds(steps[["first_lookup"]]))
  )
}

if (sys.nframe() == 0L) {
  bench_dir <- dirname(normalizePath(sub("^--file=", "", grep("^--file=", commandArgs(), value = TRUE)[1L])))
  for (file in c("trees.R", "measure.R", "report.R", "open_tree_stand_in.R")) source(file.path(bench_dir, file))
  seed <- 20250101L
  progress <- function(...) message(format(Sys.time(), "%H:%M:%S "), ...)
  cat(measure_read_write("--quick" %in% commandArgs(trailingOnly = TRUE)), sep = "\n")
}
