# Samples of trees for the summaries, and the peers' answers in one form.

# The same tree with its tips numbered in another order: ids permuted, each
# label following its tip.
with_tips_renumbered <- function(phylo) {
  tips <- length(phylo$tip.label)
  renumbered <- sample.int(tips)
  at_tip <- phylo$edge[, 2] <= tips
  phylo$edge[at_tip, 2] <- renumbered[phylo$edge[at_tip, 2]]
  phylo$tip.label[renumbered] <- phylo$tip.label
  phylo
}

# A sample around one random tree: NNI moves give clades at many
# frequencies, some trees have polytomies (short edges collapsed), some a
# node of one child, every other tree its tips in another order.
mixed_sample <- function(seed, tips = 9, trees = 12) {
  withr::local_seed(seed)
  base <- ape::rtree(tips)
  sample <- lapply(seq_len(trees), function(number) {
    tree <- if (number %% 3 == 0) base else phangorn::rNNI(base, moves = sample(1:3, 1))
    if (number %% 4 == 1) {
      inner_edges <- which(tree$edge[, 2] > tips)
      tree$edge.length[sample(inner_edges, 2)] <- 0
      tree <- ape::di2multi(tree)
    }
    if (number %% 2 == 0) tree <- with_tips_renumbered(tree)
    tree
  })
  # A node of one child above the first tip.
  one_child <- sample[[3]]
  first_tip <- which(one_child$edge[, 2] == 1)
  inner <- length(one_child$tip.label) + one_child$Nnode + 1L
  one_child$edge <- rbind(one_child$edge, c(inner, 1L))
  one_child$edge[first_tip, 2] <- inner
  one_child$edge.length <- c(one_child$edge.length, 0.1)
  one_child$Nnode <- one_child$Nnode + 1L
  sample[[3]] <- ape::reorder.phylo(one_child, "cladewise")
  structure(sample, class = "multiPhylo")
}

# A clade's tips as one text, in a fixed order.
clade_key <- function(tips) vapply(tips, function(labels) paste(sort(labels), collapse = " "), "")

# The side of each split without `first`.
side_without <- function(tips, first, labels) {
  lapply(tips, function(side) if (first %in% side) setdiff(labels, side) else side)
}

# Counts by clade key, sorted by key.
counts_by_key <- function(keys, counts) {
  kept <- tapply(counts, keys, sum)
  kept[order(names(kept))]
}

# ape's clade counts, nodes of one child collapsed first (its own count of
# them is not a count of trees); clades of two tips or more.
ape_clade_counts <- function(phylos) {
  parts <- ape::prop.part(lapply(phylos, ape::collapse.singles), check.labels = TRUE)
  labels <- attr(parts, "labels")
  tips <- lapply(parts, function(part) labels[part])
  kept <- lengths(tips) >= 2
  counts_by_key(clade_key(tips[kept]), attr(parts, "number")[kept])
}

# phangorn's split counts, sides without the first tip of the first tree;
# splits of two tips or more on each side.
phangorn_split_counts <- function(phylos) {
  splits <- phangorn::as.splits(structure(lapply(phylos, ape::collapse.singles), class = "multiPhylo"))
  labels <- attr(splits, "labels")
  tips <- side_without(lapply(splits, function(split) labels[split]), phylos[[1]]$tip.label[1], labels)
  kept <- lengths(tips) >= 2 & lengths(tips) <= length(labels) - 2
  counts_by_key(clade_key(tips[kept]), attr(splits, "weights")[kept])
}
