# Reading and writing tree text: read_tree() against tree_index() of
# ape::read.tree() and against castor::read_tree() on a file that
# ape::write.tree() wrote, with the split of read_tree()'s time; write_tree()
# against ape::write.tree(); the time and peak memory of the largest reads,
# each in a fresh R process; and a Nexus file of many trees against
# ape::read.nexus(). Returns markdown lines.
#
# Sourced by bench/benchmark.R, whose `seed` and progress() it uses; alone,
# with dendrokit installed where R finds it:
#   Rscript bench/read_write.R [--quick]

read_write_targets <- list(ape = 10, castor = 8, megabytes_per_second = 100, write = 50)

# Seconds of one evaluation of `run`, after a full garbage collection.
seconds_of <- function(run) {
  gc(verbose = FALSE)
  started <- proc.time()[["elapsed"]]
  run()
  proc.time()[["elapsed"]] - started
}

# The median seconds of `reps` evaluations.
median_seconds <- function(run, reps) stats::median(vapply(seq_len(reps), function(i) seconds_of(run), numeric(1)))

# Runs `code` (R source text that reads `path`) in a fresh R process with
# dendrokit loaded; gives its elapsed seconds for the code and the peak
# resident memory of the process in bytes.
time_in_fresh_process <- function(code, path) {
  script <- tempfile(fileext = ".R")
  on.exit(unlink(script))
  writeLines(c(
    "suppressMessages(library(dendrokit))",
    sprintf("path <- %s", deparse(path)),
    "started <- proc.time()[['elapsed']]",
    code,
    "seconds <- proc.time()[['elapsed']] - started",
    "status <- readLines('/proc/self/status')",
    "peak <- as.numeric(gsub('[^0-9]', '', grep('^VmHWM', status, value = TRUE))) * 1024",
    "cat(seconds, peak, '\\n')"
  ), script)
  output <- system2(file.path(R.home("bin"), "Rscript"), script, stdout = TRUE)
  values <- as.numeric(strsplit(trimws(output[length(output)]), " +")[[1]])
  list(seconds = values[[1]], peak = values[[2]])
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

  # The split: reading the bytes, parsing with and without making label
  # strings (the same text with its tip labels removed), building the index.
  bytes <- readBin(path, "raw", size)
  unlabelled <- charToRaw(gsub("t[0-9]+", "", rawToChar(bytes)))
  read_trees <- function(text) .Call(dendrokit:::`_dendrokit_rcpp_readTrees`, text, FALSE)
  read_seconds <- median_seconds(function() readBin(path, "raw", size), reps)
  parse_seconds <- median_seconds(function() read_trees(unlabelled), reps)
  parse_and_labels <- median_seconds(function() read_trees(bytes), reps)
  parsed <- read_trees(bytes)[[1]]
  rm(bytes, unlabelled)
  index_seconds <- median_seconds(function() dendrokit:::index_of_read_tree(parsed), reps)
  add("  split: readBin() of the file", format_seconds(read_seconds))
  add("  split: parsing (the text without tip labels)", format_seconds(parse_seconds))
  add("  split: making the tip label strings", format_seconds(parse_and_labels - parse_seconds), "", "", "",
      "", "parse with labels minus parse without")
  add("  split: building the index", format_seconds(index_seconds))

  progress("writing: ", count(n / 10L), " tips")
  small <- ape::rtree(n / 10L)
  small_index <- dendrokit::tree_index(small)
  ours_write <- median_seconds(function() dendrokit::write_tree(small_index), reps)
  ape_write <- median_seconds(function() ape::write.tree(small), peer_reps)
  add(sprintf("write_tree() of %s tips", count(n / 10L)), format_seconds(ours_write), format_seconds(ape_write),
      "ape::write.tree()", format_ratio(ape_write / ours_write),
      if (!quick) sprintf(">= %dx %s", read_write_targets$write, if (ape_write / ours_write >= read_write_targets$write) "met" else "MISSED") else "")
  ours_big_write <- median_seconds(function() dendrokit::write_tree(dendrokit::tree_index(phy)), 1L)
  add(sprintf("write_tree() of %s tips (index built too)", count(n)), format_seconds(ours_big_write),
      format_seconds(ape_write_seconds), "ape::write.tree() to a file", format_ratio(ape_write_seconds / ours_big_write))
  rm(phy, small, small_index, parsed)

  large <- if (quick) 1e6L else 1e7L
  progress("scale: ", count(large), " tips")
  large_path <- random_tree_file(large, paste0("t", seq_len(large)))
  large_read <- time_in_fresh_process("tree <- read_tree(path)", large_path)
  add(sprintf("read_tree() of %s tips (%s), fresh R process", count(large), megabytes(file.size(large_path))),
      format_seconds(large_read$seconds), "", "", "", "", sprintf("peak memory of the process %s", megabytes(large_read$peak)))
  unlink(large_path)

  open_tree_tips <- if (quick) 230000L else 2300000L
  progress("file to first answer by label: ", count(open_tree_tips), " tips of about 20 characters")
  labels <- sprintf("Genus%06d_species%03d", seq_len(open_tree_tips) %/% 7L, seq_len(open_tree_tips) %% 1000L)
  label_path <- random_tree_file(open_tree_tips, labels)
  first_answer <- time_in_fresh_process(
    sprintf("tree <- read_tree(path); ancestor <- common_ancestor(tree, %s, %s)",
            deparse(labels[[1]]), deparse(labels[[open_tree_tips]])),
    label_path
  )
  add(sprintf("file to first common_ancestor() by label, %s tips (%s)", count(open_tree_tips),
              megabytes(file.size(label_path))),
      format_seconds(first_answer$seconds), "", "", "", if (!quick) paste("aim < 1 s", if (first_answer$seconds < 1) "met" else "MISSED") else "",
      sprintf("fresh R process; peak memory %s", megabytes(first_answer$peak)))
  unlink(label_path)

  progress("Nexus: 1,000 trees of 200 tips")
  set.seed(seed)
  trees <- ape::rmtree(if (quick) 100L else 1000L, 200L)
  nexus_path <- tempfile(fileext = ".nex")
  ape::write.nexus(trees, file = nexus_path)
  ours_nexus <- median_seconds(function() dendrokit::read_tree(nexus_path), reps)
  ape_nexus <- median_seconds(function() ape::read.nexus(nexus_path), peer_reps)
  add(sprintf("read_tree() of a Nexus file of %s trees of 200 tips (%s)", count(length(trees)),
              megabytes(file.size(nexus_path))),
      format_seconds(ours_nexus), format_seconds(ape_nexus), "ape::read.nexus()", format_ratio(ape_nexus / ours_nexus))
  unlink(c(path, nexus_path))

  c(
    "## Reading and writing tree text",
    "",
    markdown_table(do.call(rbind, rows)),
    "",
    "ratio: the peer's time / dendrokit's. Times are medians of a few runs (one for the slow peers), each after a full garbage collection."
  )
}

if (sys.nframe() == 0L) {
  bench_dir <- dirname(normalizePath(sub("^--file=", "", grep("^--file=", commandArgs(), value = TRUE)[1L])))
  for (file in c("trees.R", "report.R")) source(file.path(bench_dir, file))
  seed <- 20250101L
  progress <- function(...) message(format(Sys.time(), "%H:%M:%S "), ...)
  cat(measure_read_write("--quick" %in% commandArgs(trailingOnly = TRUE)), sep = "\n")
}
