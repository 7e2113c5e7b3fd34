# A posterior sample from file to annotated MCC tree, and reading a Nexus
# sample, against their targets:
#   1. a BEAST-style sample (18,000 trees of 522 tips, ultrametric, a
#      [&rate=...] comment on every node, a TRANSLATE table) is written,
#      then, in a fresh R process, mcc_tree(path, heights = "mean") reads it
#      tree by tree into the MCC tree with each clade's frequency, mean
#      height and 95% HPD interval: its time (target: under 10 s) and the
#      peak resident memory of that process while it runs (target: below
#      the file's size), read from /proc as VmHWM after clearing it;
#   2. 3,000 trees of 100 tips written by ape::write.nexus(), read by
#      read_tree() and by ape::read.nexus() (target: 20x), medians of
#      `reps` reads each.
# The sample's trees are one coalescent tree with, per tree, the two middle
# tips of some pairs of sibling cherries swapped (each pair swapped in its
# own share of the trees, so that clades occur at many frequencies) and its
# heights bent by a random monotone map (so that every tree stays
# ultrametric and every clade's height varies).
#
#   Rscript bench/posterior.R [--quick] [directory]
# (--quick: 1,800 trees; the files go to `directory`, a temporary one by
# default, removed at the end; a sample already written to a directory
# given is read again as it is.)
suppressPackageStartupMessages({
  library(dendrokit)
  library(ape)
})
bench_dir <- dirname(normalizePath(sub("^--file=", "", grep("^--file=", commandArgs(), value = TRUE)[1L])))
source(file.path(bench_dir, "measure.R"))

arguments <- commandArgs(trailingOnly = TRUE)
quick <- "--quick" %in% arguments
directory <- setdiff(arguments, "--quick")
directory <- if (length(directory) > 0) directory[1] else tempfile("posterior-")
dir.create(directory, showWarnings = FALSE, recursive = TRUE)
reps <- 5

# Writes `trees` trees of `tips` tips as BEAST writes a sample.
write_beast_sample <- function(path, trees, tips, seed = 29) {
  set.seed(seed)
  base <- ape::reorder.phylo(ape::rcoal(tips), "cladewise")
  edge <- base$edge
  depth <- ape::node.depth.edgelength(base)
  height <- max(depth) - depth
  kids <- split(edge[, 2], edge[, 1])
  cherry <- vapply(kids, function(children) all(children <= tips), TRUE)
  # Sibling cherries ((a, b), (c, d)): b and c are swapped in a share of the
  # trees drawn for each pair.
  pairs <- do.call(rbind, lapply(names(kids), function(node) {
    children <- kids[[node]]
    if (length(children) != 2 || any(children <= tips) || !all(cherry[as.character(children)])) return(NULL)
    c(kids[[as.character(children[1])]][2], kids[[as.character(children[2])]][1])
  }))
  share <- runif(nrow(pairs), 0, 0.5)
  taxa <- sprintf("taxon_%d", seq_len(tips))
  connection <- file(path, "w")
  on.exit(close(connection))
  writeLines(c("#NEXUS", "", "Begin taxa;", sprintf("\tDimensions ntax=%d;", tips), "\t\tTaxlabels",
               paste0("\t\t\t", taxa), "\t\t\t;", "End;", "", "Begin trees;", "\tTranslate",
               paste0("\t\t", seq_len(tips), " ", taxa, c(rep(",", tips - 1), "")), ";"), connection)
  top <- max(height)
  for (tree in seq_len(trees)) {
    labels <- seq_len(tips)
    swapped <- pairs[runif(nrow(pairs)) < share, , drop = FALSE]
    labels[swapped[, 1]] <- swapped[, 2]
    labels[swapped[, 2]] <- swapped[, 1]
    bent <- runif(1, 0.9, 1.1) * top * (height / top)^runif(1, 0.85, 1.15)
    lengths <- bent[edge[, 1]] - bent[edge[, 2]]
    newick <- rawToChar(.Call(dendrokit:::`_dendrokit_rcpp_writeNewick`, edge, as.integer(tips) + 1L, as.character(labels), NULL,
                              lengths, NULL))
    pieces <- strsplit(newick, ":", fixed = TRUE)[[1]]
    rates <- sprintf("[&rate=%.15f]:", rlnorm(length(pieces) - 1, 0, 0.3))
    writeLines(sprintf("tree STATE_%d = [&R] %s", (tree - 1) * 10000,
                       paste0(pieces, c(rates, ""), collapse = "")), connection)
  }
  writeLines("End;", connection)
}

# Runs `code` (text) in a fresh R process with dendrokit loaded, after a
# full garbage collection and a clear of the process's peak resident
# memory; gives what it prints last (seconds, peak bytes, resident bytes
# before).
run_measured <- function(code) {
  script <- tempfile(fileext = ".R")
  on.exit(unlink(script))
  writeLines(c(
    "suppressPackageStartupMessages(library(dendrokit))",
    "resident <- function(field) {",
    "  line <- grep(paste0('^', field, ':'), readLines('/proc/self/status'), value = TRUE)",
    "  as.numeric(gsub('[^0-9]', '', line)) * 1024",
    "}",
    "invisible(gc(full = TRUE))",
    "before <- resident('VmRSS')",
    "cat('5', file = '/proc/self/clear_refs')",
    "started <- proc.time()[['elapsed']]",
    code,
    "seconds <- proc.time()[['elapsed']] - started",
    "cat(sprintf('%.3f %.0f %.0f\\n', seconds, resident('VmHWM'), before))"
  ), script)
  output <- system2(file.path(R.home("bin"), "Rscript"), script, stdout = TRUE)
  as.numeric(strsplit(tail(output, 1), " ")[[1]])
}

megabytes <- function(bytes) sprintf("%.1f MB", bytes / 2^20)

trees <- if (quick) 1800 else 18000
path <- file.path(directory, "posterior.trees")
if (!file.exists(path)) {
  written <- system.time(write_beast_sample(path, trees, 522))[["elapsed"]]
  cat(sprintf("wrote %d trees of 522 tips, %s, in %.1f s\n", trees, megabytes(file.size(path)), written))
}
size <- file.size(path)

measured <- run_measured(c(
  sprintf("mcc <- mcc_tree('%s', heights = 'mean')", path),
  "clades <- attr(mcc, 'clades')",
  "stopifnot(all(c('frequency', 'height_mean', 'height_lower', 'height_upper') %in% names(clades)))"
))
# The same run once more for the time alone: the first pays for the file's
# pages coming from disk.
again <- run_measured(sprintf("mcc <- mcc_tree('%s', heights = 'mean')", path))

nexus <- file.path(directory, "sample.nex")
set.seed(23)
ape::write.nexus(ape::rmtree(3000, 100), file = nexus)
ours <- median_seconds(function() read_tree(nexus), reps)
apes <- median_seconds(function() ape::read.nexus(nexus), reps)

cat("\n| measure | dendrokit | target | peer |\n|---|---|---|---|\n")
cat(sprintf("| file (%s, %d trees of 522 tips) to annotated MCC tree | %.2f s (first run %.2f s) | under 10 s | TreeAnnotator 403 s |\n",
            megabytes(size), trees, again[1], measured[1]))
cat(sprintf("| peak resident memory of that process | %s (%s before the call) | below the file's %s | |\n",
            megabytes(measured[2]), megabytes(measured[3]), megabytes(size)))
cat(sprintf("| read 3,000 Nexus trees of 100 tips | %.3f s | 20x ape | ape::read.nexus() %.3f s: %.1fx |\n",
            ours, apes, apes / ours))
if (length(setdiff(arguments, "--quick")) == 0) unlink(directory, recursive = TRUE)
