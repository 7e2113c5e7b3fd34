# A stand-in for the Open Tree of Life synthesis: a random binary tree of
# 2.3 million tips (the shape ape::rtree() draws) with a label on every node
# and no lengths, written as Newick (about 127 MB). Tips are named as the
# synthesis names them, genus_epithet_ottID (`rosabvel_rosgrasal_ott1315964`),
# with distinct ott ids; every inner node is named by the ott ids of the
# first tips of its two clades (`mrcaott1315964ott402761`), so inner labels
# are distinct too.
#
# Sourced by bench/read_write.R, after bench/trees.R; alone, writing the file
# to PATH (`--quick`: 230,000 tips):
#   Rscript bench/open_tree_stand_in.R [--quick] PATH

open_tree_tips <- function(quick) if (quick) 230000L else 2300000L

# `count` distinct random lowercase words of 5 to 10 letters.
random_words <- function(count) {
  lengths <- sample(5:10, count, replace = TRUE)
  columns <- lapply(seq_len(10L), function(position) {
    letters_here <- sample(letters, count, replace = TRUE)
    letters_here[position > lengths] <- ""
    letters_here
  })
  unique(do.call(paste0, columns))
}

# Writes the stand-in of `tips` tips to `path`; gives the tip labels.
write_open_tree_stand_in <- function(path, tips, seed = 20250101L) {
  set.seed(seed)
  edge <- random_tree_edges(tips, first_tips = TRUE)
  clade_first_tips <- attr(edge, "first_tips")
  attr(edge, "first_tips") <- NULL
  ott <- sample.int(7e6L, tips)
  genera <- random_words(tips %/% 15L)
  epithets <- random_words(tips %/% 50L)
  tip_label <- sprintf("%s_%s_ott%d", sample(genera, tips, replace = TRUE), sample(epithets, tips, replace = TRUE), ott)
  node_label <- sprintf("mrcaott%dott%d", ott[clade_first_tips[, 1L]], ott[clade_first_tips[, 2L]])
  phylo <- structure(list(edge = edge, tip.label = tip_label, node.label = node_label, Nnode = tips - 1L),
                     class = "phylo")
  dendrokit::write_tree(dendrokit::tree_index(phylo), path)
  invisible(tip_label)
}

if (sys.nframe() == 0L) {
  arguments <- commandArgs(trailingOnly = TRUE)
  path <- setdiff(arguments, "--quick")
  if (length(path) != 1L) stop("usage: Rscript bench/open_tree_stand_in.R [--quick] PATH")
  bench_dir <- dirname(normalizePath(sub("^--file=", "", grep("^--file=", commandArgs(), value = TRUE)[1L])))
  source(file.path(bench_dir, "trees.R"))
  write_open_tree_stand_in(path, open_tree_tips("--quick" %in% arguments))
  message(sprintf("wrote %s: %.1f MB", path, file.size(path) / 1e6))
}
