# Two figures measured on one ape::rtree() tree, for two builds of dendrokit
# side by side (typically main's and this branch's), with castor as the
# yardstick for the first:
# - node_distance(lengths = TRUE) over a million random node pairs, against
#   castor::get_pairwise_distances() on the same pairs;
# - tree_index() of the tree's edge matrix with check = TRUE against
#   check = FALSE (a build without the argument times only the first).
#
#   Rscript bench/lengths_and_check.R LIBRARY [LIBRARY...] [--n=1000000]
#
# Each library is timed in its own R process, in turn, three rounds, so that
# a busy machine slows them alike; each figure is the median of the rounds.
args <- commandArgs(trailingOnly = TRUE)
n <- as.integer(sub("^--n=", "", grep("^--n=", args, value = TRUE)[1]))
if (is.na(n)) n <- 1000000L
libraries <- grep("^--", args, value = TRUE, invert = TRUE)
rounds <- 3L

one_round <- sprintf('
  n <- %d
  set.seed(20261217)
  phy <- ape::rtree(n)
  nodes <- n + phy$Nnode
  a <- sample.int(nodes, 1e6, replace = TRUE)
  b <- sample.int(nodes, 1e6, replace = TRUE)
  library(dendrokit)
  tree <- tree_index(phy)
  node_distance(tree, 1L, 2L, lengths = TRUE)
  timed <- function(f) { gc(); system.time(f())[["elapsed"]] }
  lengths <- timed(function() node_distance(tree, a, b, lengths = TRUE))
  castor <- if (requireNamespace("castor", quietly = TRUE)) timed(function() castor::get_pairwise_distances(phy, a, b)) else NA
  edge <- phy$edge; root <- n + 1L
  has_check <- "check" %%in%% names(formals(tree_index))
  builds <- 5L
  checked <- timed(function() for (i in seq_len(builds)) tree_index(edge, root))
  unchecked <- if (has_check) timed(function() for (i in seq_len(builds)) tree_index(edge, root, check = FALSE)) else NA
  cat(lengths, castor, checked / builds, unchecked / builds, "\\n")
', n)

figures <- list()
for (round in seq_len(rounds)) {
  for (library in libraries) {
    out <- system2("Rscript", c("-e", shQuote(one_round)), stdout = TRUE, env = paste0("R_LIBS=", library))
    figures[[library]] <- rbind(figures[[library]], scan(text = tail(out, 1), quiet = TRUE))
  }
}
for (library in libraries) {
  median_of <- apply(figures[[library]], 2, stats::median)
  cat(sprintf(
    "%s: node_distance(lengths = TRUE) of 1e6 pairs on rtree(%d): %.3f s; castor::get_pairwise_distances %.3f s (%.1fx); tree_index() check = TRUE %.3f s, check = FALSE %.3f s (%+.1f%%)\n",
    library, n, median_of[1], median_of[2], median_of[2] / median_of[1], median_of[3], median_of[4],
    100 * (median_of[3] / median_of[4] - 1)
  ))
}
