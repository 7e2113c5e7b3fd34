# What the R layer adds to the queries, timed at the level of the functions
# users call: common_ancestor() over a million random tip pairs given by tip
# label, against the same pairs given by id. The labels' lookup is built in
# the warm-up round, once per index, as in use.

wrapper_targets <- list(labels = 2)

measure_wrappers <- function(quick) {
  rows <- list()
  sizes <- if (quick) c(1e4, 1e5) else c(1e5, 1e6)
  pair_count <- if (quick) 1e5 else 1e6
  for (n in sizes) {
    n <- as.integer(n)
    set.seed(seed + n)
    phy <- as_phylo(random_tree_edges(n), n)
    name <- sprintf("random %s", format(n, big.mark = ",", scientific = FALSE))
    progress("queries by label on ", name)
    tree <- dendrokit::tree_index(phy)
    a <- sample.int(n, pair_count, replace = TRUE)
    b <- sample.int(n, pair_count, replace = TRUE)
    label_a <- phy$tip.label[a]
    label_b <- phy$tip.label[b]
    seconds <- seconds_per_call(list(
      function() dendrokit::common_ancestor(tree, label_a, label_b),
      function() dendrokit::common_ancestor(tree, a, b)
    ), c(1, 1), min_reps = 3L, max_reps = 11L, budget = 5)
    rows[[length(rows) + 1L]] <- user_row(
      name, sprintf("common_ancestor() of %s tip pairs by label", format(pair_count, big.mark = ",", scientific = FALSE)),
      seconds[[1L]], seconds[[2L]], "the same pairs by id", ratio_of(seconds),
      if (n == max(sizes) && !quick) format_target(target(wrapper_targets$labels, "x"), ratio_of(seconds)) else "",
      sprintf("%.0f ns/pair", 1e9 * seconds[[1L]] / pair_count)
    )
  }
  do.call(rbind, rows)
}
