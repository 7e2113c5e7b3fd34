# A sample of trees as the summaries take it: a list of tree indexes (or a
# multiPhylo), its handles, and one labelling of its tips by label, so that a
# clade is one clade whichever tree, file or numbering it comes from.

# The trees of `trees`, a list of indexes or a multiPhylo, refused when it
# holds none.
sample_trees <- function(trees, call, arg = "trees") {
  if (inherits(trees, "multiPhylo")) trees <- tree_index(trees)
  if (inherits(trees, "dendrokit_tree") || inherits(trees, "phylo") || !is_tree_list(trees)) {
    abort(sprintf("`%s` must be a list of tree indexes or a multiPhylo, not %s", arg, describe_type(trees)), call)
  }
  # checked_trees() names the first element that is no index. The classes
  # are few, so they are judged once each.
  classes <- unique(lapply(trees, oldClass))
  if (!all(vapply(classes, function(class) "dendrokit_tree" %in% class, TRUE))) trees <- checked_trees(trees, call)
  trees <- unclass(trees)
  if (length(trees) == 0) abort(sprintf("`%s` holds no tree", arg), call)
  trees
}

# The handles of `trees` and the code of each tip of each (its place in the
# first tree's labels), with `tree` (an index) first when given. Labels that
# differ between the trees are refused, naming them.
coded_sample <- function(trees, call, tree = NULL) {
  all_trees <- c(if (!is.null(tree)) list(tree), trees)
  labelled <- .Call(`_dendrokit_rcpp_labelSample`, all_trees)
  if (!is.null(labelled$fault)) abort(label_fault_message(labelled$fault, !is.null(tree)), call)
  # The indexes are checked already: only handles that came back null after
  # readRDS() need open_tree(), which rebuilds them.
  handles <- labelled$handles
  for (stale in labelled$stale) handles[[stale]] <- open_tree(all_trees[[stale]], call)$handle
  sample <- list(handles = handles, codes = labelled$codes, labels = as.character(all_trees[[1]]$tip_label))
  if (is.null(tree)) return(sample)
  list(handles = handles[-1], codes = labelled$codes[-1], labels = sample$labels,
       tree_handle = handles[[1]], tree_codes = labelled$codes[[1]])
}

# "tree 3" of the sample, or "`tree`" and "tree 2 of `trees`" beside a tree
# given apart (listed first).
sample_tree_name <- function(number, with_tree) {
  if (!with_tree) return(sprintf("tree %d", number))
  if (number == 1) "`tree`" else sprintf("tree %d of `trees`", number - 1)
}

label_fault_message <- function(fault, with_tree) {
  name <- sample_tree_name(fault$tree, with_tree)
  if (is.null(fault$missing)) {
    return(sprintf("%s has no tip labels: the summaries match tips by label", name))
  }
  if (fault$tree == 1) return(sprintf("%s has tip labels more than once: %s", name, shown_names(fault$duplicated)))
  first <- sample_tree_name(1, with_tree)
  parts <- c(
    if (length(fault$missing) > 0) sprintf("it lacks %s", shown_names(fault$missing)),
    if (length(fault$extra) > 0) sprintf("it has %s, which %s lacks", shown_names(fault$extra), first),
    if (length(fault$duplicated) > 0) sprintf("it has %s more than once", shown_names(fault$duplicated))
  )
  sprintf("the tips of %s differ from those of %s: %s", name, first, paste(parts, collapse = "; "))
}

# Whether every clade is to get one fingerprint, so that only the checks of
# parts and tips tell clades apart: for tests of those checks.
colliding_fingerprints <- function() isTRUE(getOption("dendrokit.colliding_fingerprints"))
