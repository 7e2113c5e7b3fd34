# Texts and comparisons for the tests of reading and writing tree text.

# The fields of a phylo object that read_tree() must share with ape.
phylo_fields <- c("edge", "tip.label", "node.label", "Nnode", "root.edge", "edge.length")

length_fields <- c("root.edge", "edge.length")

# Expects that dendrokit's trees (tree indexes, one or a list) have the
# fields of ape's (phylo or multiPhylo). Lengths may differ in the last bit:
# dendrokit reads a decimal to the nearest double, and ape's reader, like
# as.numeric(), does not always.
expect_same_as_ape <- function(ours, theirs, label) {
  if (inherits(theirs, "phylo")) theirs <- list(theirs)
  if (inherits(ours, "dendrokit_tree")) ours <- list(ours)
  ours <- lapply(unname(ours), function(tree) unclass(as_phylo(tree))[phylo_fields])
  # `[[` gives a multiPhylo's trees with their tip labels, also where ape
  # keeps one set for all of them.
  theirs <- lapply(seq_along(theirs), function(i) unclass(theirs[[i]])[phylo_fields])
  expect_identical(lapply(ours, `[`, setdiff(phylo_fields, length_fields)),
                   lapply(theirs, `[`, setdiff(phylo_fields, length_fields)), label = label)
  expect_equal(lapply(ours, `[`, length_fields), lapply(theirs, `[`, length_fields), tolerance = 1e-15,
               label = label)
}

expect_read_as_ape <- function(text, label = text) {
  expect_same_as_ape(read_tree(text = text), ape::read.tree(text = text), label)
}

# A random Newick text of `tips` tips, drawn with a fixed seed by the
# caller: multifurcations and one-child nodes, labels on some tips and inner
# nodes (support values among them), lengths on some edges in varied forms,
# `blanks` and comments between tokens, and a root with two or more
# children. Built by a loop over a stack, as the
# reader reads.
random_newick <- function(tips, blanks = c(" ", "\t", "  "), comments = TRUE) {
  pieces <- character(0)
  emit <- function(...) pieces[[length(pieces) + 1L]] <<- paste0(...)
  gap <- function() {
    if (length(blanks) > 0 && runif(1) < 0.15) emit(sample(blanks, 1))
    if (comments && runif(1) < 0.05) emit("[&c=", sample.int(9, 1), "]")
  }
  length_text <- function() {
    value <- switch(sample.int(4, 1), runif(1), -runif(1), rexp(1) * 1e-5, round(runif(1) * 100))
    form <- sample(c("%.10g", "%.3e", "%.17g", "%g"), 1)
    paste0(":", sprintf(form, value))
  }
  node_end <- function(inner) {
    if (runif(1) < if (inner) 0.4 else 0.9) {
      emit(if (inner && runif(1) < 0.5) sprintf("%.0f", 100 * runif(1)) else paste0(if (inner) "n" else "t", sample.int(1e4, 1)))
    }
    gap()
    if (runif(1) < 0.7) emit(length_text())
    gap()
  }
  # Each open node: how many children it still takes.
  open <- integer(0)
  emit("(")
  open <- c(open, sample(c(2L, 2L, 3L, 4L), 1))
  made <- 0L
  first <- TRUE
  while (length(open) > 0) {
    top <- length(open)
    if (open[top] == 0L) {
      emit(")")
      open <- open[-top]
      node_end(TRUE)
      first <- FALSE
      next
    }
    if (!first) emit(",")
    first <- FALSE
    gap()
    open[top] <- open[top] - 1L
    if (made < tips && runif(1) < 0.35) {
      emit("(")
      open <- c(open, sample(c(1L, 2L, 2L, 2L, 3L), 1))
      first <- TRUE
    } else {
      made <- made + 1L
      node_end(FALSE)
    }
  }
  paste0(paste(pieces, collapse = ""), ";")
}

# A ladder ((...((t1,t2),t3)...),tn); as deep as it has tips.
ladder_newick <- function(tips) {
  paste0(strrep("(", tips - 1L), "t1,", paste0("t", 2:tips, ")", collapse = ","), ";")
}

# The tip labels, then the node labels, of a tree index.
tree_labels_of <- function(tree) c(tree$tip_label, tree$node_label)

# ape::rtree() of 2 to `max_tips` tips, with node labels for even `i`.
random_phylo <- function(i, max_tips) {
  phy <- ape::rtree(sample(2:max_tips, 1))
  if (i %% 2 == 0) phy$node.label <- paste0("n", seq_len(phy$Nnode))
  phy
}
