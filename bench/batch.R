# Many queries in one call, timed at the level of the functions users call,
# on ape::rtree() trees when ape is installed:
# common_ancestor() over a million random tip pairs against castor's
# get_pairwise_mrcas() on the same pairs; node_path() over many pairs
# against the loop of one .Call per pair that node_path() used to run; and
# tree_index() of a phylo object against the native build it wraps.

batch_targets <- list(
  mrca = c("100000" = 5, "1000000" = 3),
  nodepath = 10,
  tree_index = 1.2
)

# One row of the user-level table.
user_row <- function(tree_name, operation, ours, theirs, compared_with, ratio, target = "", per_item = "") {
  data.frame(tree = tree_name, operation = operation, dendrokit = format_seconds(ours), per = per_item,
             "compared with" = compared_with, "its time" = format_seconds(theirs), ratio = format_ratio(ratio),
             target = target, check.names = FALSE, stringsAsFactors = FALSE)
}

# ">= 5x faster met" and the like; `speedup` is theirs / ours.
format_speedup_target <- function(limit, speedup) {
  sprintf(">= %gx faster %s", limit, if (speedup >= limit) "met" else "MISSED")
}

measure_batch <- function(quick) {
  rows <- list()
  sizes <- if (quick) c(1e4, 1e5) else c(1e5, 1e6)
  pair_count <- if (quick) 1e5 else 1e6
  has_castor <- requireNamespace("castor", quietly = TRUE)
  for (n in sizes) {
    n <- as.integer(n)
    set.seed(seed + n)
    # The targets were set on ape::rtree() trees, and castor's time depends
    # on the tree's numbering: on ape's own it is several times slower than
    # on this benchmark's cladewise trees of the same shape.
    with_ape <- requireNamespace("ape", quietly = TRUE)
    phy <- if (with_ape) ape::rtree(n) else as_phylo(random_tree_edges(n), n)
    name <- sprintf("%s %s", if (with_ape) "ape::rtree" else "random", format(n, big.mark = ",", scientific = FALSE))
    progress("batch queries on ", name)
    tree <- dendrokit::tree_index(phy)
    a <- sample.int(n, pair_count, replace = TRUE)
    b <- sample.int(n, pair_count, replace = TRUE)

    if (has_castor) {
      seconds <- seconds_per_call(list(
        function() dendrokit::common_ancestor(tree, a, b),
        function() castor::get_pairwise_mrcas(phy, a, b)
      ), c(1, 1), min_reps = 3L, max_reps = 7L, budget = 10)
      speedup <- 1 / ratio_of(seconds)
      limit <- if (quick) NULL else batch_targets$mrca[[as.character(n)]]
      rows[[length(rows) + 1L]] <- user_row(
        name, sprintf("common_ancestor() of %s tip pairs", format(pair_count, big.mark = ",", scientific = FALSE)),
        seconds[[1L]], seconds[[2L]], "castor::get_pairwise_mrcas", ratio_of(seconds),
        if (is.null(limit)) "" else format_speedup_target(limit, speedup),
        sprintf("%.0f ns/pair", 1e9 * seconds[[1L]] / pair_count)
      )
    }

    path_pairs <- if (quick) 2e3 else 2e4
    from <- a[seq_len(path_pairs)]
    to <- b[seq_len(path_pairs)]
    handle <- dendrokit::tree_handle(tree)
    one_call_per_pair <- function() {
      paths <- vector("list", path_pairs)
      for (i in seq_len(path_pairs)) paths[[i]] <- .Call(routines$nodepath, handle, from[[i]], to[[i]])
      paths
    }
    seconds <- seconds_per_call(list(function() dendrokit::node_path(tree, from, to), one_call_per_pair),
                                c(1, 1), budget = 5)
    rows[[length(rows) + 1L]] <- user_row(
      name, sprintf("node_path() of %s tip pairs", format(path_pairs, big.mark = ",", scientific = FALSE)), seconds[[1L]],
      seconds[[2L]], "one .Call per pair", ratio_of(seconds),
      format_speedup_target(batch_targets$nodepath, 1 / ratio_of(seconds)),
      sprintf("%.0f ns/pair", 1e9 * seconds[[1L]] / path_pairs)
    )

    root <- n + 1L
    seconds <- seconds_per_call(list(
      function() dendrokit::tree_index(phy),
      function() .Call(routines$build, phy$edge, root)
    ), c(1, 1), budget = 5)
    rows[[length(rows) + 1L]] <- user_row(
      name, "tree_index() of a phylo object", seconds[[1L]], seconds[[2L]], "the native build alone",
      ratio_of(seconds),
      if (n == max(sizes) && !quick) format_target(target(batch_targets$tree_index, "x"), ratio_of(seconds)) else ""
    )
  }
  do.call(rbind, rows)
}
