# Trees whose ids do not follow the tree, and what the index costs on them
# next to the cheapest thing each operation could be: a copy of its result,
# or match() for the build. Sourced at the end of benchmark.R, whose helpers
# (trees.R, measure.R, report.R) and settings it uses; prints its own table.
#
# The trees: the rtree-shaped tree numbered as ape numbers it (cladewise);
# the same tree with its ids permuted at random and its rows shuffled; and
# a random recursive tree (node k under a uniform random earlier node) with
# its ids permuted.

order_tree_size <- if (quick) 1e5L else 1e6L
recursive_tree_nodes <- if (quick) 1e6L else 1e7L
mrca_pair_count <- 2e5L

order_targets <- list(
  descendants = target(3, "x"), non_descendants = target(2, "x"), build = target(1.5, "x"),
  memory = target(32, " B"), mrca_pairs = target(1.5, "x")
)

# Each tree with its root, a leaf, its largest id and `relabel`, which maps
# the ids of the cladewise tree to the tree's own (NULL where there is no
# cladewise counterpart).
make_order_trees <- function() {
  n <- order_tree_size
  set.seed(seed + 12L)
  progress("generating the trees in and out of order")
  cladewise <- random_tree_edges(n)
  nodes <- 2L * n - 1L
  ids <- sample.int(nodes)
  permuted <- matrix(ids[cladewise], ncol = 2L)[sample.int(nrow(cladewise)), ]

  size <- recursive_tree_nodes
  parents <- 1L + as.integer(floor(stats::runif(size - 1L) * seq_len(size - 1L)))
  recursive_ids <- sample.int(size)
  recursive <- cbind(recursive_ids[parents], recursive_ids[-1L])
  count <- function(x) format(x, big.mark = ",", scientific = FALSE)
  list(
    list(name = sprintf("rtree %s, cladewise", count(n)), edge = cladewise, root = n + 1L, leaf = 1L,
         nodes = nodes, relabel = identity),
    list(name = sprintf("rtree %s, ids permuted, rows shuffled", count(n)), edge = permuted, root = ids[n + 1L],
         leaf = ids[1L], nodes = nodes, relabel = function(x) ids[x]),
    # The last node is the parent of none.
    list(name = sprintf("recursive %s, ids permuted", count(size)), edge = recursive, root = recursive_ids[1L],
         leaf = recursive_ids[size], nodes = size, relabel = NULL)
  )
}

order_row <- function(tree, operation, seconds, reference, ratio, target) {
  data.frame(tree = tree$name, operation = operation, dendrokit = seconds, reference = reference,
             ratio = ratio, target = target, stringsAsFactors = FALSE)
}

# Seconds of one call of `query` and of a copy of its result.
time_against_copy <- function(query) {
  result <- query()
  seconds_per_call(list(query = query, copy = function() result + 0L), 1L)
}

measure_order_tree <- function(tree) {
  progress("timing dendrokit on ", tree$name)
  edge <- tree$edge
  root <- tree$root
  max_id <- as.integer(max(edge))
  build <- seconds_per_call(list(
    build = function() .Call(routines$build, edge, root),
    match = function() match(edge[, 2L], edge[, 1L])
  ), 1L)
  bytes_per_node <- heap_bytes_kept(heap_bytes, function() .Call(routines$build, edge, root)) / tree$nodes
  handle <- .Call(routines$build, edge, root)
  descendants <- time_against_copy(function() .Call(routines$descendants, handle, root, max_id))
  non_descendants <- time_against_copy(function() .Call(routines$non_descendants, handle, tree$leaf, max_id))
  rows <- list(
    order_row(tree, "build index", format_seconds(build[["build"]]), paste(format_seconds(build[["match"]]), "match()"),
              format_ratio(ratio_of(build)), format_target(order_targets$build, ratio_of(build))),
    order_row(tree, "index memory", sprintf("%.1f B/node", bytes_per_node), "-", "-",
              format_target(order_targets$memory, bytes_per_node)),
    order_row(tree, "descendants of the root", format_seconds(descendants[["query"]]),
              paste(format_seconds(descendants[["copy"]]), "copy"), format_ratio(ratio_of(descendants)),
              format_target(order_targets$descendants, ratio_of(descendants))),
    order_row(tree, "non-descendants of a leaf", format_seconds(non_descendants[["query"]]),
              paste(format_seconds(non_descendants[["copy"]]), "copy"), format_ratio(ratio_of(non_descendants)),
              format_target(order_targets$non_descendants, ratio_of(non_descendants)))
  )
  list(rows = do.call(rbind, rows), handle = handle)
}

# The common ancestors of the same random tip pairs, in one call, on the
# cladewise tree and on its permuted copy: the ratio is permuted / cladewise.
measure_mrca_pairs <- function(cladewise, permuted) {
  progress("timing ", mrca_pair_count, " common ancestors in one call")
  set.seed(seed + 13L)
  tip1 <- sample.int(order_tree_size, mrca_pair_count, replace = TRUE)
  tip2 <- sample.int(order_tree_size, mrca_pair_count, replace = TRUE)
  mrca_pairs <- dendrokit:::`_dendrokit_rcpp_getMRCAOfPairs`
  permuted_tip1 <- permuted$tree$relabel(tip1)
  permuted_tip2 <- permuted$tree$relabel(tip2)
  stopifnot(identical(permuted$tree$relabel(.Call(mrca_pairs, cladewise$handle, tip1, tip2)),
                      .Call(mrca_pairs, permuted$handle, permuted_tip1, permuted_tip2)))
  seconds <- seconds_per_call(list(
    permuted = function() .Call(mrca_pairs, permuted$handle, permuted_tip1, permuted_tip2),
    cladewise = function() .Call(mrca_pairs, cladewise$handle, tip1, tip2)
  ), 1L)
  order_row(permuted$tree, sprintf("MRCA of %s random tip pairs, one call", format(mrca_pair_count, big.mark = ",")),
            format_seconds(seconds[["permuted"]]), paste(format_seconds(seconds[["cladewise"]]), "cladewise"),
            format_ratio(ratio_of(seconds)), format_target(order_targets$mrca_pairs, ratio_of(seconds)))
}

order_started <- Sys.time()
order_trees <- make_order_trees()
order_measured <- lapply(order_trees, measure_order_tree)
for (i in seq_along(order_trees)) order_measured[[i]]$tree <- order_trees[[i]]
order_rows <- lapply(order_measured, `[[`, "rows")
order_rows <- c(order_rows[1:2], list(measure_mrca_pairs(order_measured[[1]], order_measured[[2]])), order_rows[-(1:2)])

cat(sep = "\n",
  "",
  "## Trees in and out of order",
  "",
  markdown_table(do.call(rbind, order_rows)),
  "",
  "copy: `d + 0L` on the query's own result. Descendants with max_id = the largest id; the leaf of the recursive tree is its last node.",
  sprintf("run time of this section: %.0f s", as.numeric(difftime(Sys.time(), order_started, units = "secs")))
)
