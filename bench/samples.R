# The samples that the benchmark's scripts of summaries and diversity draw:
# posterior-like samples of trees, and communities of tips with abundances.

# `trees` trees of `tips` tips, each a few NNI moves from one random tree.
posterior_like <- function(trees, tips, moves, seed = 1) {
  set.seed(seed)
  base <- ape::rtree(tips)
  phylos <- phangorn::rNNI(base, moves = moves, n = trees)
  ape::.compressTipLabel(phylos)
}

# `count` communities of tips 1 to `tips`, each of `smallest` to `largest`
# distinct tips.
random_communities <- function(tips, count, smallest, largest, seed) {
  set.seed(seed)
  lapply(seq_len(count), function(i) sample.int(tips, sample(smallest:largest, 1)))
}

# The communities as picante takes them: one row per community, one column
# per tip of `phy`, abundances from a Poisson draw.
site_matrix <- function(phy, communities) {
  samp <- matrix(0, length(communities), length(phy$tip.label), dimnames = list(paste0("site", seq_along(communities)), phy$tip.label))
  for (site in seq_along(communities)) samp[site, communities[[site]]] <- stats::rpois(length(communities[[site]]), 2) + 1
  samp
}
