# The summaries of a sample of trees against their peers, in one run on one
# core: first the comparisons on 1,000 trees of 200 tips (clade_counts()
# against ape::prop.part() and TreeTools::SplitFrequency(), consensus_tree()
# against ape::consensus() and TreeTools::Consensus(), clade_support()
# against ape::prop.clades(), mcc_tree() against phangorn::maxCladeCred(),
# clade_ages() against a loop of ape's getMRCA() and node depths, and
# tree_distance() of all pairs against TreeDist::RobinsonFoulds() and
# phangorn::RF.dist()); then every speed target of the summaries at its
# size:
# - clade_counts() and consensus_tree() on 10,000 trees of 500 tips, at
#   least 10x ape::prop.part(), TreeTools::SplitFrequency() and
#   TreeTools::Consensus();
# - mcc_tree() (mean heights and HPD intervals) on the same, at least 20x
#   phangorn::maxCladeCred();
# - tree_distance() of all pairs of 4,000 trees of 283 tips, under 3.5 s
#   and at least 10x TreeDist::RobinsonFoulds() and 30x phangorn::RF.dist();
# - tree_distance() of all pairs of 10,000 trees of 500 tips, under 30 s
#   and under 1 GB at its peak, in a fresh R process (its peak resident
#   memory while the call runs, the sample and R included);
# - consensus_tree() of 100 trees of 20,000 tips, under 0.1 s.
# Samples are posterior-like: NNI moves away from one random tree, so that
# clades occur at every frequency; tips in the same order in every tree, as
# the peers' fastest paths want them. dendrokit gets the list of indexes
# made from the multiPhylo (the making not timed), the peers the multiPhylo.
# Each time is the median of `reps` runs after a full garbage collection;
# a peer that takes seconds runs once, and the slowest all-pairs peers at
# the largest size run on the first trees of the sample, their time scaled
# by the number of pairs (marked "scaled" in the table). Threads: OpenMP and
# RcppParallel are held to one before any package loads, and TreeDist gets
# no cluster. Prints a markdown table.
#
# With dendrokit, bench, ape, phangorn, TreeTools and TreeDist installed where R
# finds them (about 4 minutes; --quick: smaller samples, under a minute):
#   Rscript bench/summaries.R [--quick]
Sys.setenv(OMP_NUM_THREADS = "1", OMP_THREAD_LIMIT = "1", RCPP_PARALLEL_NUM_THREADS = "1")
suppressPackageStartupMessages({
  library(dendrokit)
  library(ape)
})
options("TreeDist-cluster" = NULL)
bench_dir <- dirname(normalizePath(sub("^--file=", "", grep("^--file=", commandArgs(), value = TRUE)[1L])))
# For time_in_fresh_process(); the clocks below are this script's own.
source(file.path(bench_dir, "read_write.R"))
source(file.path(bench_dir, "samples.R"))
source(file.path(bench_dir, "measure.R"))

quick <- "--quick" %in% commandArgs(trailingOnly = TRUE)
reps <- if (quick) 1 else 5


# One row per comparison: dendrokit's seconds, the peer's (run
# `peer_reps` times, on a part of the sample when `scale` is not 1, its
# time then multiplied by `scale`), how many times faster dendrokit is, and
# the target: at least `at_least` times faster, and dendrokit under
# `under` seconds.
# A peer timed once on a sample is not timed again there: `peer_times`
# keeps its time by sample and name.
peer_times <- new.env()
compare <- function(task, sample, ours, peer_name, peer, peer_reps = reps, scale = 1, at_least = NA, under = NA) {
  mine <- median_seconds(ours, reps)
  key <- paste(sample, peer_name)
  if (is.null(peer_times[[key]])) peer_times[[key]] <- median_seconds(peer, peer_reps) * scale
  theirs <- peer_times[[key]]
  data.frame(task = task, sample = sample, dendrokit = mine, peer = peer_name, peer_seconds = theirs,
             scaled = scale != 1, times_faster = theirs / mine, at_least = at_least, under = under)
}

# Clade ages as one writes them with ape: for each tree, its node depths,
# and the common ancestor of each clade's tips.
ape_clade_ages <- function(tree, phylos) {
  clades <- ape::prop.part(tree)
  labels <- attr(clades, "labels")
  vapply(phylos, function(phylo) {
    depths <- ape::node.depth.edgelength(phylo)
    vapply(clades, function(clade) max(depths) - depths[ape::getMRCA(phylo, labels[clade])], 0)
  }, numeric(length(clades)))
}

# tree_distance() of all pairs of the multiPhylo saved in `path`, in a fresh
# R process (time_in_fresh_process() of bench/read_write.R): its seconds,
# and the peak resident memory of the process while it runs (Linux: the
# peak is reset through /proc/self/clear_refs just before the call; the
# sample, its indexes and R are resident already).
distance_in_fresh_process <- function(path) {
  fresh <- time_in_fresh_process(c(
    "indexes <- tree_index(readRDS(path))",
    "invisible(gc())",
    "cat('5', file = '/proc/self/clear_refs')",
    "distances <- step('distances', tree_distance(indexes))"
  ), path)
  list(seconds = fresh$steps[["distances"]], peak = fresh$peak)
}

started <- proc.time()[["elapsed"]]
rows <- list()

# The comparisons on 1,000 trees of 200 tips.
trees <- if (quick) 200 else 1000
aged_trees <- if (quick) 20 else 100
tips <- 200
phylos <- posterior_like(trees, tips, moves = 10)
indexes <- tree_index(phylos)
sample <- sprintf("%d trees of %d tips", trees, tips)
rows <- c(rows, list(
  compare("clade counts (rooted)", sample, function() clade_counts(indexes), "ape::prop.part",
          function() ape::prop.part(phylos)),
  compare("split counts (unrooted)", sample, function() clade_counts(indexes, rooted = FALSE),
          "TreeTools::SplitFrequency", function() TreeTools::SplitFrequency(phylos[[1]], phylos)),
  compare("support of one tree", sample, function() clade_support(indexes[[1]], indexes), "ape::prop.clades",
          function() ape::prop.clades(phylos[[1]], phylos, rooted = TRUE)),
  compare("majority-rule consensus", sample, function() consensus_tree(indexes), "ape::consensus",
          function() ape::consensus(phylos, p = 0.5)),
  compare("majority-rule consensus", sample, function() consensus_tree(indexes, rooted = FALSE),
          "TreeTools::Consensus", function() TreeTools::Consensus(phylos, p = 0.5)),
  compare("MCC tree, mean heights and HPD", sample, function() mcc_tree(indexes, heights = "mean"),
          "phangorn::maxCladeCred", function() phangorn::maxCladeCred(phylos)),
  compare("ages of one tree's clades", sprintf("%d trees of %d tips", aged_trees, tips),
          function() clade_ages(indexes[[1]], indexes[seq_len(aged_trees)]), "ape, a loop",
          function() ape_clade_ages(phylos[[1]], phylos[seq_len(aged_trees)]), peer_reps = 1),
  compare("RF, all pairs", sample, function() tree_distance(indexes), "TreeDist::RobinsonFoulds",
          function() TreeDist::RobinsonFoulds(phylos), peer_reps = 1),
  compare("RF, all pairs", sample, function() tree_distance(indexes), "phangorn::RF.dist",
          function() phangorn::RF.dist(phylos), peer_reps = 1)
))

# The targets. Clades, consensus and MCC tree on 10,000 trees of 500 tips.
big_trees <- if (quick) 1000 else 10000
big_tips <- 500
big <- posterior_like(big_trees, big_tips, moves = 10, seed = 3)
big_indexes <- tree_index(big)
sample <- sprintf("%d trees of %d tips", big_trees, big_tips)
clade_peers <- list(
  list("ape::prop.part", function() ape::prop.part(big), reps),
  list("TreeTools::SplitFrequency", function() TreeTools::SplitFrequency(big[[1]], big), 1),
  list("TreeTools::Consensus", function() TreeTools::Consensus(big, p = 0.5), reps)
)
for (ours in list(list("clade counts (rooted)", function() clade_counts(big_indexes)),
                  list("split counts (unrooted)", function() clade_counts(big_indexes, rooted = FALSE)),
                  list("majority-rule consensus (rooted)", function() consensus_tree(big_indexes)),
                  list("majority-rule consensus (unrooted)", function() consensus_tree(big_indexes, rooted = FALSE)))) {
  for (peer in clade_peers) {
    rows <- c(rows, list(compare(ours[[1]], sample, ours[[2]], peer[[1]], peer[[2]], peer_reps = peer[[3]],
                                 at_least = 10)))
  }
}
rows <- c(rows, list(
  compare("MCC tree, mean heights and HPD", sample, function() mcc_tree(big_indexes, heights = "mean"),
          "phangorn::maxCladeCred", function() phangorn::maxCladeCred(big), peer_reps = 1, at_least = 20)
))

# All pairs of 4,000 trees of 283 tips, every peer on the whole sample.
rf_trees <- if (quick) 1000 else 4000
rf <- posterior_like(rf_trees, 283, moves = 10, seed = 4)
rf_indexes <- tree_index(rf)
sample <- sprintf("%d trees of 283 tips", rf_trees)
rows <- c(rows, list(
  compare("RF, all pairs", sample, function() tree_distance(rf_indexes), "TreeDist::RobinsonFoulds",
          function() TreeDist::RobinsonFoulds(rf), peer_reps = 1, at_least = 10, under = 3.5),
  compare("RF, all pairs", sample, function() tree_distance(rf_indexes), "phangorn::RF.dist",
          function() phangorn::RF.dist(rf), peer_reps = 1, at_least = 30, under = 3.5)
))

# All pairs of 10,000 trees of 500 tips: the peers on the first 2,000 (1,000
# for phangorn), scaled by the pairs; dendrokit also in a fresh process for
# its peak memory.
pairs_of <- function(n) n * (n - 1) / 2
sample <- sprintf("%d trees of %d tips", big_trees, big_tips)
treedist_part <- if (quick) 500 else 2000
phangorn_part <- if (quick) 250 else 1000
rows <- c(rows, list(
  compare("RF, all pairs", sample, function() tree_distance(big_indexes),
          sprintf("TreeDist::RobinsonFoulds, first %d trees", treedist_part),
          function() TreeDist::RobinsonFoulds(big[seq_len(treedist_part)]), peer_reps = 1,
          scale = pairs_of(big_trees) / pairs_of(treedist_part), under = 30),
  compare("RF, all pairs", sample, function() tree_distance(big_indexes),
          sprintf("phangorn::RF.dist, first %d trees", phangorn_part),
          function() phangorn::RF.dist(big[seq_len(phangorn_part)]), peer_reps = 1,
          scale = pairs_of(big_trees) / pairs_of(phangorn_part), under = 30)
))
big_path <- tempfile(fileext = ".rds")
saveRDS(big, big_path)
fresh <- distance_in_fresh_process(big_path)
unlink(big_path)

# Consensus of 100 trees of 20,000 tips (ape::consensus() took 152 s on
# such a sample: not run).
large_trees <- 100
large_tips <- if (quick) 2000 else 20000
large <- posterior_like(large_trees, large_tips, moves = 50, seed = 2)
large_indexes <- tree_index(large)
sample <- sprintf("%d trees of %d tips", large_trees, large_tips)
rows <- c(rows, list(
  compare("majority-rule consensus (unrooted)", sample, function() consensus_tree(large_indexes, rooted = FALSE),
          "TreeTools::Consensus", function() TreeTools::Consensus(large, p = 0.5), under = 0.1),
  compare("majority-rule consensus (rooted)", sample, function() consensus_tree(large_indexes),
          "TreeTools::Consensus", function() TreeTools::Consensus(large, p = 0.5), under = 0.1)
))

table <- do.call(rbind, rows)
format_seconds <- function(seconds) {
  ifelse(is.na(seconds), "-", ifelse(seconds < 1, sprintf("%.1f ms", seconds * 1000), sprintf("%.2f s", seconds)))
}
verdict <- function(at_least, under, times_faster, seconds) {
  parts <- c(if (!is.na(at_least)) sprintf(">= %gx %s", at_least, if (times_faster >= at_least) "met" else "MISSED"),
             if (!is.na(under)) sprintf("< %g s %s", under, if (seconds < under) "met" else "MISSED"))
  paste(parts, collapse = ", ")
}
cat("| task | sample | dendrokit | peer | peer time | times faster | target |\n|---|---|---:|---|---:|---:|---|\n")
peers <- ifelse(grepl("::", table$peer), sprintf("`%s()`%s", sub(",.*", "", table$peer),
                                                  ifelse(grepl(",", table$peer), sub("^[^,]*", "", table$peer), "")),
                table$peer)
for (row in seq_len(nrow(table))) {
  with(table[row, ], cat(sprintf("| %s | %s | %s | %s | %s%s | %.1f | %s |\n", task, sample, format_seconds(dendrokit),
                                 peers[row], format_seconds(peer_seconds), if (scaled) " (scaled)" else "",
                                 times_faster, verdict(at_least, under, times_faster, dendrokit))))
}
cat(sprintf("| RF, all pairs, fresh R process | %d trees of %d tips | %s | - | - | - | < 30 s %s, peak < 1 GB %s |\n",
            big_trees, big_tips, format_seconds(fresh$seconds), if (fresh$seconds < 30) "met" else "MISSED",
            if (fresh$peak < 2^30) "met" else "MISSED"))
cat(sprintf("\nFresh process: peak resident memory %.0f MB while the call ran, the sample, its indexes and R included ",
            fresh$peak / 2^20),
    sprintf("(the answer alone, %.0f distances, is %.0f MB).\n", pairs_of(big_trees), pairs_of(big_trees) * 8 / 2^20),
    sprintf("Run time of this script: %.0f s.\n", proc.time()[["elapsed"]] - started), sep = "")
