# Cutting trees and the queries beside it, on ape::rtree() trees, each
# against the peers that answer the same question on the same phylo
# object: keep_tips() against castor::get_subtree_with_tips() and
# ape::keep.tip(), the first keep_tips() of an index against building the
# index, drop_tips() against ape::drop.tip(), is_monophyletic() against a
# loop over ape::is.monophyletic(), node_depth() against
# castor::get_all_distances_to_root() and node_distance(lengths = TRUE)
# against castor::get_pairwise_distances(). Returns markdown lines.
#
# Sourced by bench/benchmark.R, whose `seed` and progress() it uses; alone,
# with dendrokit, ape, castor and bench installed where R finds them:
#   Rscript bench/pruning.R [--quick]

pruning_targets <- list(
  keep_castor = 100, keep_ape = 1000, first_call = 1, drop_ape = 10, monophyly_ape = 100, depth_castor = 5,
  distance_castor = 5
)

pruning_row <- function(operation, dendrokit, peer, peer_time, speedup, target) {
  data.frame(operation = operation, dendrokit = dendrokit, peer = peer, "peer time" = peer_time, speedup = speedup,
             target = target, check.names = FALSE, stringsAsFactors = FALSE)
}

# ">= 100x faster met" and the like, or "" in a quick run.
speedup_target <- function(limit, speedup, quick) {
  if (quick) return("")
  sprintf(">= %gx faster %s", limit, if (!is.na(speedup) && speedup >= limit) "met" else "MISSED")
}

measure_pruning <- function(quick) {
  n <- if (quick) 1e5L else 1e6L
  count <- function(x) format(x, big.mark = ",", scientific = FALSE)
  has_castor <- requireNamespace("castor", quietly = TRUE)
  rows <- list()
  add <- function(...) rows[[length(rows) + 1L]] <<- pruning_row(...)
  # Alternating rounds of ours and a peer; the speedup is the median of the
  # ratios within a round.
  versus <- function(ours, peer, reps) {
    seconds <- seconds_per_call(list(ours, peer), c(1, 1), min_reps = reps, max_reps = reps, budget = 0)
    list(ours = seconds[[1L]], peer = seconds[[2L]], speedup = 1 / ratio_of(seconds))
  }
  ours_only <- function(ours) seconds_per_call(list(ours), 1, min_reps = 5L, max_reps = 21L, budget = 2)

  progress("pruning: ape::rtree(", count(n), ")")
  set.seed(seed + 24L)
  phy <- ape::rtree(n)
  nodes <- n + phy$Nnode
  tips <- sample(phy$tip.label, 1000L)

  # The first call of a fresh index, which counts the tips and computes the
  # root distances once, against building that index; each after a full
  # garbage collection.
  progress("pruning: the first keep_tips() of an index")
  tip_ids <- match(tips, phy$tip.label)
  first_rounds <- vapply(seq_len(3L), function(round) {
    gc(verbose = FALSE)
    started <- bench::hires_time()
    fresh <- dendrokit::tree_index(phy)
    build <- bench::hires_time() - started
    # R's collection of the build's garbage belongs to neither.
    gc(verbose = FALSE)
    started <- bench::hires_time()
    dendrokit::keep_tips(fresh, tip_ids)
    c(build = build, first = bench::hires_time() - started)
  }, numeric(2))
  first <- stats::median(first_rounds["first", ])
  build <- stats::median(first_rounds["build", ])
  first_ratio <- stats::median(first_rounds["first", ] / first_rounds["build", ])
  add(sprintf("first keep_tips() of 1,000 tips by id on a fresh index (rtree %s)", count(n)), format_seconds(first),
      "tree_index() of the phylo", format_seconds(build), sprintf("%.2fx its time", first_ratio),
      if (quick) "" else sprintf("<= 1x the build %s", if (first_ratio <= pruning_targets$first_call) "met" else "MISSED"))

  tree <- dendrokit::tree_index(phy)
  invisible(dendrokit::keep_tips(tree, tips))
  progress("pruning: keep_tips() of 1,000 tips")
  if (has_castor) {
    castor_keep <- versus(function() dendrokit::keep_tips(tree, tips),
                          function() castor::get_subtree_with_tips(phy, only_tips = tips), 3L)
    add(sprintf("keep_tips() of 1,000 random tips by label, rtree %s", count(n)), format_seconds(castor_keep$ours),
        "castor::get_subtree_with_tips", format_seconds(castor_keep$peer), sprintf("%.0fx", castor_keep$speedup),
        speedup_target(pruning_targets$keep_castor, castor_keep$speedup, quick))
  }
  ape_keep <- versus(function() dendrokit::keep_tips(tree, tips), function() ape::keep.tip(phy, tips), 3L)
  add(sprintf("keep_tips() of 1,000 random tips by label, rtree %s", count(n)), format_seconds(ape_keep$ours),
      "ape::keep.tip", format_seconds(ape_keep$peer), sprintf("%.0fx", ape_keep$speedup),
      speedup_target(pruning_targets$keep_ape, ape_keep$speedup, quick))

  progress("pruning: drop_tips() of 1,000 tips")
  ape_drop <- versus(function() dendrokit::drop_tips(tree, tips), function() ape::drop.tip(phy, tips), 3L)
  add(sprintf("drop_tips() of 1,000 random tips by label, rtree %s", count(n)), format_seconds(ape_drop$ours),
      "ape::drop.tip", format_seconds(ape_drop$peer), sprintf("%.1fx", ape_drop$speedup),
      speedup_target(pruning_targets$drop_ape, ape_drop$speedup, quick))

  every_node <- seq_len(nodes)
  progress("pruning: node_depth() of every node")
  invisible(dendrokit::node_depth(tree, every_node, lengths = TRUE))
  if (has_castor) {
    depth <- versus(function() dendrokit::node_depth(tree, every_node, lengths = TRUE),
                    function() castor::get_all_distances_to_root(phy), 5L)
    add(sprintf("node_depth(lengths = TRUE) of every node, rtree %s", count(n)), format_seconds(depth$ours),
        "castor::get_all_distances_to_root", format_seconds(depth$peer), sprintf("%.1fx", depth$speedup),
        speedup_target(pruning_targets$depth_castor, depth$speedup, quick))
  }

  progress("pruning: node_distance(lengths = TRUE) of 10^6 pairs")
  a <- sample.int(nodes, 1e6L, replace = TRUE)
  b <- sample.int(nodes, 1e6L, replace = TRUE)
  invisible(dendrokit::node_distance(tree, a, b, lengths = TRUE))
  if (has_castor) {
    distance <- versus(function() dendrokit::node_distance(tree, a, b, lengths = TRUE),
                       function() castor::get_pairwise_distances(phy, a, b), 5L)
    add(sprintf("node_distance(lengths = TRUE) of 10^6 random node pairs, rtree %s", count(n)),
        format_seconds(distance$ours), "castor::get_pairwise_distances", format_seconds(distance$peer),
        sprintf("%.1fx", distance$speedup), speedup_target(pruning_targets$distance_castor, distance$speedup, quick))
  }
  rm(tree, phy, a, b)

  # ape::is.monophyletic() walks the whole tree per set, in R (about 10 s
  # per set of this tree): it is timed over the first two sets only.
  small_n <- if (quick) 1e4L else 1e5L
  progress("pruning: is_monophyletic() of 10^4 tip sets, rtree ", count(small_n))
  set.seed(seed + 25L)
  small_phy <- ape::rtree(small_n)
  small_tree <- dendrokit::tree_index(small_phy)
  sets <- lapply(seq_len(1e4L), function(i) sample(small_phy$tip.label, sample(2:50, 1L)))
  invisible(dendrokit::is_monophyletic(small_tree, sets))
  ours_sets <- ours_only(function() dendrokit::is_monophyletic(small_tree, sets))
  ape_sample <- 2L
  gc(verbose = FALSE)
  started <- bench::hires_time()
  for (set in sets[seq_len(ape_sample)]) ape::is.monophyletic(small_phy, set)
  ape_sets <- (bench::hires_time() - started) / ape_sample * length(sets)
  monophyly_speedup <- ape_sets / ours_sets
  add(sprintf("is_monophyletic() of 10^4 random sets of 2-50 tips, rtree %s", count(small_n)),
      format_seconds(ours_sets), sprintf("a loop over ape::is.monophyletic (%d sets timed, scaled)", ape_sample),
      format_seconds(ape_sets), sprintf("%.0fx", monophyly_speedup),
      speedup_target(pruning_targets$monophyly_ape, monophyly_speedup, quick))

  c(
    "## Cutting trees, monophyly, depths and distances",
    "",
    markdown_table(do.call(rbind, rows)),
    "",
    paste("Index built beforehand, except in the first row. Each time is the median of rounds that take dendrokit and",
          "the peer in turn (one call each); the speedup is the median of the ratios within a round. The tips are",
          "given by label to both; the first row gives them by id, as the label lookup is built at the first query",
          "by label of any kind. The loop over ape::is.monophyletic() is timed over its first sets and scaled to all.")
  )
}

if (sys.nframe() == 0L) {
  bench_dir <- dirname(normalizePath(sub("^--file=", "", grep("^--file=", commandArgs(), value = TRUE)[1L])))
  for (file in c("measure.R", "report.R")) source(file.path(bench_dir, file))
  seed <- 20250101L
  progress <- function(...) message(format(Sys.time(), "%H:%M:%S "), ...)
  cat(measure_pruning("--quick" %in% commandArgs(trailingOnly = TRUE)), sep = "\n")
}
