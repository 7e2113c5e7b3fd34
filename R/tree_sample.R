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

# The sample a summary reads: a list of trees (or a multiPhylo) coded by
# coded_sample(), or the paths of tree files, opened as a file sample read
# tree by tree at each pass (from each file's burn-in `skip`, every `thin`-th
# tree). Gives handles (a list, or the file sample's handle), codes, labels,
# with `tree` its handle and codes; and `trees`, the list, or `paths`.
summary_sample <- function(trees, call, skip = 0, thin = 1, tree = NULL) {
  check_selection(skip, thin, call)
  if (!is.character(trees)) {
    if (skip != 0 || thin != 1) {
      abort("`skip` and `thin` select the trees of files: subset a list of trees instead", call)
    }
    trees <- sample_trees(trees, call)
    sample <- coded_sample(trees, call, tree = tree)
    sample$trees <- trees
    return(sample)
  }
  sample <- opened_files(trees, skip, thin, call)
  if (is.null(tree)) sample else with_tree_codes(sample, tree, call)
}

# A file sample with `tree`'s handle and the codes of its tips by the
# sample's labels.
with_tree_codes <- function(sample, tree, call) {
  labelled <- .Call(`_dendrokit_rcpp_labelSample`, list(list(tip_label = sample$labels), tree))
  if (!is.null(labelled$fault)) {
    message <- label_fault_message(labelled$fault, FALSE)
    message <- sub("^the tips of tree 2 differ from those of tree 1:",
                   "the tips of `tree` differ from those of the trees of the files:", message)
    abort(gsub("which tree 1 lacks", "which the files' trees lack", message, fixed = TRUE), call)
  }
  sample$tree_handle <- open_tree(tree, call)$handle
  sample$tree_codes <- labelled$codes[[2]]
  sample
}

# The plain files at `paths`, opened natively as a file sample from each
# file's burn-in `skip`, every `thin`-th tree (checked already).
opened_files <- function(paths, skip, thin, call) {
  if (length(paths) == 0 || anyNA(paths)) abort("`trees` must be a list of trees or the paths of tree files", call)
  paths <- path.expand(paths)
  for (path in paths) {
    subject <- encodeString(path, quote = "\"")
    if (!file.exists(path) || dir.exists(path)) abort(sprintf("cannot read `trees`: there is no file %s", subject), call)
    format <- compression_of(readBin(path, "raw", magic_size))
    if (!is.na(format)) {
      abort(sprintf("cannot read `trees`: %s is compressed (%s); the summaries read plain files tree by tree",
                    subject, format), call)
    }
  }
  paths <- vapply(paths, native_path, "", USE.NAMES = FALSE)
  opened <- native_summary(.Call(`_dendrokit_rcpp_openTreeFiles`, paths, as.double(skip), as.double(thin)), call)
  list(handles = opened$sample, codes = NULL, labels = opened$labels, paths = paths)
}

# A summary's routine, its failures (a file's text, tips that differ) as
# dendrokit_errors; after a pass over the files of `sample`, a warning for
# each Nexus file found unfinished (its complete trees were read), as
# read_tree() warns.
native_summary <- function(routine_call, call, sample = NULL) {
  force(call)
  answer <- withCallingHandlers(routine_call, error = function(error) {
    if (!inherits(error, "dendrokit_error")) abort(conditionMessage(error), call)
  })
  if (!is.null(sample$paths)) {
    unfinished <- .Call(`_dendrokit_rcpp_treeFileCounts`, sample$handles)$unfinished
    for (file in which(nzchar(unfinished))) {
      warning(warningCondition(sprintf("%s: %s", encodeString(sample$paths[file], quote = "\""), unfinished[file]),
                               class = "dendrokit_warning", call = call))
    }
  }
  answer
}

# Tree `number` of the sample, read again from its file for a file sample.
sample_tree <- function(sample, number, call) {
  if (is.null(sample$paths)) return(sample$trees[[number]])
  counts <- .Call(`_dendrokit_rcpp_treeFileCounts`, sample$handles)
  file <- which(cumsum(counts$kept) >= number)[1]
  within <- number - sum(counts$kept[seq_len(file - 1)])
  read_tree(sample$paths[file], skip = counts$skipped[file] + (within - 1) * counts$thin, thin = 2^53)
}
