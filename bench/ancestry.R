# The lineage queries (common ancestor of a set, ancestry tests, distances,
# clade sizes) on one ape::rtree() tree, each against the peers that answer
# the same question, on the same tree with the same arguments. dendrokit's
# time includes its R function; the index is built beforehand, once. A
# peer is timed over one call (they take seconds), after a first call that
# warms it up. Sourced by bench/benchmark.R after the helpers it uses.

lineage_targets <- list(
  set_mrca = list(text = ">= 20x faster than each peer", factor = 20),
  is_ancestor = list(text = ">= 10x faster than castor", factor = 10),
  distance = list(text = ">= 5x faster than castor", factor = 5),
  clade_size = list(text = "<= half of castor's time", factor = 2)
)

# Seconds of one call of `f` after a warm-up call, or NA when the package
# is missing.
time_peer_once <- function(package, f) {
  if (!requireNamespace(package, quietly = TRUE)) return(NA_real_)
  f()
  gc(verbose = FALSE)
  started <- bench::hires_time()
  f()
  bench::hires_time() - started
}

measure_lineage <- function(quick) {
  n <- if (quick) 1e5L else 1e6L
  progress("lineage queries: generating ape::rtree(", n, ")")
  set.seed(seed + 7L)
  phy <- ape::rtree(n)
  tree <- dendrokit::tree_index(phy)
  nodes <- n + phy$Nnode
  tips <- sample.int(n, 1000L)
  pairs <- 1e6L
  a <- sample.int(nodes, pairs, replace = TRUE)
  b <- sample.int(nodes, pairs, replace = TRUE)
  every_node <- seq_len(nodes)
  # The clade-size cache is filled by its first call; timed apart below.
  cold_clade_seconds <- {
    started <- bench::hires_time()
    dendrokit::clade_size(tree, 1L)
    bench::hires_time() - started
  }

  progress("lineage queries: dendrokit")
  ours <- list(
    set_mrca = seconds_per_call(list(function() dendrokit::common_ancestor(tree, tips)), 1L),
    is_ancestor = seconds_per_call(list(function() dendrokit::is_ancestor(tree, a, b)), 1L),
    distance = seconds_per_call(list(function() dendrokit::node_distance(tree, a, b)), 1L),
    clade_size = seconds_per_call(list(function() dendrokit::clade_size(tree, every_node)), 1L)
  )
  progress("lineage queries: peers")
  peers <- list(
    set_mrca = c(
      "ape::getMRCA" = time_peer_once("ape", function() ape::getMRCA(phy, tips)),
      "castor::get_mrca_of_set" = time_peer_once("castor", function() castor::get_mrca_of_set(phy, tips))
    ),
    is_ancestor = c(
      "castor::get_pairwise_mrcas" = time_peer_once("castor", function() castor::get_pairwise_mrcas(phy, a, b))
    ),
    distance = c(
      "castor::get_pairwise_distances(as_edge_counts = TRUE)" =
        time_peer_once("castor", function() castor::get_pairwise_distances(phy, a, b, as_edge_counts = TRUE))
    ),
    clade_size = c(
      "castor::count_tips_per_node" = time_peer_once("castor", function() castor::count_tips_per_node(phy))
    )
  )
  labels <- c(
    set_mrca = "common ancestor of 1,000 random tips",
    is_ancestor = "is_ancestor() of 10^6 random node pairs",
    distance = "node_distance() of 10^6 random node pairs",
    clade_size = "clade_size() of every node"
  )
  rows <- lapply(names(labels), function(query) {
    times <- peers[[query]]
    speedups <- times / ours[[query]]
    target <- lineage_targets[[query]]
    met <- all(!is.na(speedups)) && all(speedups >= target$factor)
    data.frame(
      operation = labels[[query]], dendrokit = format_seconds(ours[[query]]),
      peer = paste(names(times), collapse = ", "),
      "peer time" = paste(ifelse(is.na(times), "not installed", vapply(times, format_seconds, "")), collapse = ", "),
      speedup = paste(ifelse(is.na(speedups), "-", sprintf("%.0fx", speedups)), collapse = ", "),
      target = paste(target$text, if (met) "met" else "MISSED"),
      check.names = FALSE, stringsAsFactors = FALSE
    )
  })
  c(
    sprintf("## Lineage queries on ape::rtree(%s) (%s nodes)", format(n, big.mark = ","),
            format(nodes, big.mark = ",")),
    "",
    markdown_table(do.call(rbind, rows)),
    "",
    sprintf("dendrokit: median of repeated calls of the R function, index built beforehand; the first clade_size() call of an index also counts every clade once: %s.",
            format_seconds(cold_clade_seconds)),
    "peers: one call after a warm-up call, on the same phylo object and arguments."
  )
}
