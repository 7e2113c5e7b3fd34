# What it costs to send tree indexes to the workers of a socket cluster
# (parallel::makePSOCKcluster(2)) and query them there, per index, against
# sending the phylo objects they were built from. An index travels as its
# edge matrix, root, labels and lengths, and is rebuilt on its first query
# in the worker. Prints a markdown table.
#
#   Rscript bench/psock.R [--quick]
#
# dendrokit and ape must be installed where R and its workers find them.

quick <- "--quick" %in% commandArgs(trailingOnly = TRUE)
sizes <- c(100L, 1000L, 10000L)
tree_count <- if (quick) 100L else 400L
rounds <- 3L

elapsed <- function(expr) system.time(expr, gcFirst = TRUE)[["elapsed"]]
median_elapsed <- function(run) stats::median(vapply(seq_len(rounds), function(i) elapsed(run()), 0))
format_per_tree <- function(seconds) {
  seconds <- seconds / tree_count
  if (seconds >= 1e-3) sprintf("%.2f ms", seconds * 1e3) else sprintf("%.0f \u00b5s", seconds * 1e6)
}

cluster <- parallel::makePSOCKcluster(2)
on.exit(parallel::stopCluster(cluster))
invisible(parallel::clusterEvalQ(cluster, library(dendrokit)))

nothing <- function(x) NULL
first_query <- function(tree) dendrokit::common_ancestor(tree, 1L, 2L)
environment(nothing) <- environment(first_query) <- globalenv()

rows <- character(0)
for (n in sizes) {
  message(format(Sys.time(), "%H:%M:%S "), tree_count, " trees of ", n, " tips")
  set.seed(n)
  phylos <- lapply(seq_len(tree_count), function(i) ape::rtree(n))
  trees <- lapply(phylos, dendrokit::tree_index)
  # Each round sends the trees afresh: workers never keep a rebuilt index
  # from one round to the next.
  send_phylo <- median_elapsed(function() parallel::parLapply(cluster, phylos, nothing))
  send_index <- median_elapsed(function() parallel::parLapply(cluster, trees, nothing))
  send_and_query <- median_elapsed(function() parallel::parLapply(cluster, trees, first_query))
  local_query <- median_elapsed(function() lapply(trees, first_query))
  rows <- c(rows, sprintf(
    "| %s | %.0f KB | %.0f KB | %s | %s | %s | %s |",
    format(n, big.mark = ","), length(serialize(trees[[1L]], NULL)) / 1024, length(serialize(phylos[[1L]], NULL)) / 1024,
    format_per_tree(send_phylo), format_per_tree(send_index), format_per_tree(send_and_query),
    format_per_tree(local_query)
  ))
}

cat(sep = "\n",
  sprintf("Sending %d tree indexes of ape::rtree() trees to 2 socket workers, per tree (median of %d rounds):",
          tree_count, rounds),
  "",
  "| tips | index, serialized | phylo, serialized | send the phylo | send the index | send the index and query it there | query here, index built |",
  "| --- | --- | --- | --- | --- | --- | --- |",
  rows,
  "",
  "The query is one common_ancestor() of two tips; in a worker it first rebuilds the index from its edge matrix.",
  "Times are wall-clock per tree for parallel::parLapply() over the whole list, the two workers working at once."
)
