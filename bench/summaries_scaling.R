# The summaries of many trees and the diversity measures against tree size,
# each against its fastest peer, for the plot (bench/plot.R) of the time
# per query against tips, on one core:
# - "clades": clade_counts() of 1,000 trees against TreeTools::Consensus(),
#   the time of one call on the whole sample;
# - "rf": tree_distance() of all pairs of 200 trees against
#   TreeDist::RobinsonFoulds() with no cluster, the time of one call;
# - "pd": phylo_diversity(measures = "pd") of 1,000 communities of 20 tips
#   on ape::rtree(n) against picante::pd(), the time per community
#   (picante on fewer communities as n grows, since it prunes the tree once
#   per community, and its call takes minutes at 100,000 tips).
# Samples of trees are posterior-like (posterior_like() of
# bench/samples.R); dendrokit gets the indexes made from them (the making
# not timed) and, for PD, one untimed call first (it computes the root
# distances once per index). A time is the median of three calls, or one
# call where the first takes over a second; a peer that took over 10 s at
# one size is not run at the larger sizes. OpenMP and RcppParallel are held
# to one thread before any package loads.
#
# With dendrokit, bench, ape, phangorn, TreeTools, TreeDist and picante
# installed where R finds them (about 3 minutes):
#   Rscript bench/summaries_scaling.R
Sys.setenv(OMP_NUM_THREADS = "1", OMP_THREAD_LIMIT = "1", RCPP_PARALLEL_NUM_THREADS = "1")
suppressPackageStartupMessages(library(dendrokit))
options("TreeDist-cluster" = NULL)
bench_dir <- dirname(normalizePath(sub("^--file=", "", grep("^--file=", commandArgs(), value = TRUE)[1L])))
source(file.path(bench_dir, "samples.R"))
source(file.path(bench_dir, "measure.R"))
source(file.path(bench_dir, "results.R"))

# The seconds of one call of `run`, the median of three when it is quick
# (named apart from measure.R's seconds_per_call(), which it would hide).
seconds_at_size <- function(run) {
  first <- seconds_of(run)
  if (first > 1) return(first)
  stats::median(c(first, seconds_of(run), seconds_of(run)))
}

# A peer whose call took longer than this at one size is not run at the
# larger ones.
peer_limit <- 10
row <- function(query, package, tips, seconds, queries_per_call) {
  message(sprintf("%-6s %-10s %7d tips: %.6g s per query", query, package, tips, seconds / queries_per_call))
  data.frame(query = query, package = package, tips = tips, seconds_per_query = seconds / queries_per_call,
             queries_per_call = queries_per_call)
}

# One series of `query` at each size in `sizes`: `draw(tips)` makes the
# inputs, `ours(input)` and `peer(input)` the calls, each answering
# `queries(input)` queries (dendrokit) and `peer_queries(input)` (the peer).
measure_series <- function(query, sizes, draw, ours, peer_name, peer, queries = function(input) 1,
                           peer_queries = queries) {
  rows <- list()
  peer_seconds <- 0
  for (tips in sizes) {
    input <- draw(tips)
    rows <- c(rows, list(row(query, "dendrokit", tips, seconds_at_size(function() ours(input)), queries(input))))
    if (peer_seconds > peer_limit) {
      message(sprintf("%-6s %-10s %7d tips: not run (%.1f s at the size before)", query, peer_name, tips, peer_seconds))
      next
    }
    peer_seconds <- seconds_at_size(function() peer(input))
    rows <- c(rows, list(row(query, peer_name, tips, peer_seconds, peer_queries(input))))
  }
  rows
}

tree_sizes <- c(50, 200, 1000)
sample_of <- function(trees) {
  function(tips) {
    phylos <- posterior_like(trees, tips, moves = 10, seed = tips)
    list(phylos = phylos, indexes = tree_index(phylos))
  }
}
clades <- measure_series("clades", tree_sizes, sample_of(1000), function(input) clade_counts(input$indexes),
                         "TreeTools", function(input) TreeTools::Consensus(input$phylos, p = 0.5))
distances <- measure_series("rf", tree_sizes, sample_of(200), function(input) tree_distance(input$indexes),
                            "TreeDist", function(input) TreeDist::RobinsonFoulds(input$phylos))

# picante::pd() on this many communities at each size: about a second, and
# at 100,000 tips one community. Most of a call is picante's node.age() of
# the whole tree, once per call: at 100,000 tips, one community took 147 s
# and five 148 s.
picante_communities <- c("1000" = 200, "10000" = 20, "1e+05" = 1)
communities_on <- function(tips) {
  set.seed(tips)
  phy <- ape::rtree(tips)
  communities <- random_communities(tips, 1000, 20, 20, seed = tips + 1)
  index <- tree_index(phy)
  invisible(phylo_diversity(index, communities[1], measures = "pd"))
  few <- communities[seq_len(picante_communities[[as.character(tips)]])]
  list(index = index, communities = communities, phy = phy, few = site_matrix(phy, few))
}
diversity <- measure_series("pd", as.numeric(names(picante_communities)), communities_on,
                            function(input) phylo_diversity(input$index, input$communities, measures = "pd"),
                            "picante", function(input) picante::pd(input$few, input$phy),
                            queries = function(input) length(input$communities),
                            peer_queries = function(input) nrow(input$few))

write_results(do.call(rbind, c(clades, distances, diversity)), "summaries")
