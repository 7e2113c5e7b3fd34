# The summaries of a sample of trees against their peers: clade_counts()
# against ape::prop.part() and TreeTools::SplitFrequency(), consensus_tree()
# against ape::consensus() and TreeTools::Consensus(), clade_support() against
# ape::prop.clades(), mcc_tree() against phangorn::maxCladeCred(),
# clade_ages() against a loop of ape's getMRCA() and node depths, and
# tree_distance() of all pairs against TreeDist::RobinsonFoulds() and
# phangorn::RF.dist(). Samples are
# posterior-like: NNI moves away from one random tree, so that clades occur
# at every frequency; tips in the same order in every tree, as the peers'
# fastest paths want them. Each time is the median of `reps` runs after a
# full garbage collection; the peers get the multiPhylo, dendrokit the list
# of indexes made from it (the making not timed). Prints a markdown table.
#
# With dendrokit, ape, phangorn, TreeTools and TreeDist installed where R
# finds them (a couple of minutes on one core):
#   Rscript bench/summaries.R [--quick]
suppressPackageStartupMessages({
  library(dendrokit)
  library(ape)
})

quick <- "--quick" %in% commandArgs(trailingOnly = TRUE)
reps <- if (quick) 1 else 3

seconds_of <- function(run) {
  gc(verbose = FALSE)
  started <- proc.time()[["elapsed"]]
  run()
  proc.time()[["elapsed"]] - started
}
median_seconds <- function(run) stats::median(vapply(seq_len(reps), function(i) seconds_of(run), numeric(1)))

# `trees` trees of `tips` tips, each a few NNI moves from one random tree.
posterior_like <- function(trees, tips, moves, seed = 1) {
  set.seed(seed)
  base <- ape::rtree(tips)
  phylos <- phangorn::rNNI(base, moves = moves, n = trees)
  ape::.compressTipLabel(phylos)
}

# One row per comparison: dendrokit's seconds, the peer's, and how many
# times faster dendrokit is.
compare <- function(task, sample, ours, peer_name, peer) {
  mine <- median_seconds(ours)
  theirs <- median_seconds(peer)
  data.frame(task = task, sample = sample, dendrokit = mine, peer = peer_name, peer_seconds = theirs,
             times_faster = theirs / mine)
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

rows <- list()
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
          function() ape_clade_ages(phylos[[1]], phylos[seq_len(aged_trees)])),
  compare("RF, all pairs", sample, function() tree_distance(indexes), "TreeDist::RobinsonFoulds",
          function() TreeDist::RobinsonFoulds(phylos)),
  compare("RF, all pairs", sample, function() tree_distance(indexes), "phangorn::RF.dist",
          function() phangorn::RF.dist(phylos))
))

large_trees <- 100
large_tips <- if (quick) 2000 else 20000
large <- posterior_like(large_trees, large_tips, moves = 50, seed = 2)
large_indexes <- tree_index(large)
rows <- c(rows, list(
  compare("majority-rule consensus", sprintf("%d trees of %d tips", large_trees, large_tips),
          function() consensus_tree(large_indexes, rooted = FALSE), "TreeTools::Consensus",
          function() TreeTools::Consensus(large, p = 0.5))
))

table <- do.call(rbind, rows)
cat("| task | sample | dendrokit (s) | peer | peer (s) | times faster |\n|---|---|---:|---|---:|---:|\n")
peers <- ifelse(grepl("::", table$peer), sprintf("`%s()`", table$peer), table$peer)
cat(sprintf("| %s | %s | %.3f | %s | %.3f | %.1f |\n", table$task, table$sample, table$dendrokit, peers,
            table$peer_seconds, table$times_faster), sep = "")
