#' Clades of a sample of trees
#'
#' `clade_counts()` lists every clade (or split) that occurs in `trees`, with
#' the number and fraction of trees that hold it: the posterior probability
#' of each clade of a Bayesian sample, or the bootstrap support of each clade
#' of a set of replicates. `clade_support()` gives that fraction for each node
#' of one tree, as [ape::prop.clades()] does, and `consensus_tree()` the tree
#' of the clades that at least a fraction `p` of the trees hold, as
#' [ape::consensus()] does.
#'
#' @section Clades and splits:
#' Tips are matched by label, never by id: the trees of a sample may number
#' their tips in different orders (as two MrBayes runs of one analysis do).
#' Every tree must have the same tip labels, each once.
#'
#' With `rooted = TRUE` a clade is the set of tips below a node; the clades
#' listed are those of two tips or more, the whole tip set (the root's)
#' included, as [ape::prop.part()] lists them. With `rooted = FALSE` each
#' edge of a tree is a split of the tips in two, counted once, however the
#' tree is rooted: its side without the first tip (the first tree's first
#' label) stands for it. The splits listed are those whose two sides have two
#' tips or more each, as [TreeTools::SplitFrequency()] lists them; the
#' trivial ones (a tip against the rest), which every tree holds, are left
#' out.
#'
#' A tree counts a clade once, however many of its nodes have it: a node of
#' one child has its child's clade, and the root of two children of an
#' unrooted tree is one split with both edges.
#'
#' @section Exactness:
#' Each clade is a range of its tree's pre-order, fingerprinted by the
#' exclusive or of its tips' 64-bit keys. A fingerprint only proposes a
#' clade of the table: a clade is taken as one already seen when it is made
#' of the same parts (its children's clades) as on the first sight of that
#' clade, or else when its tips, checked one by one, are that clade's. Two
#' different clades are never counted as one, whatever their fingerprints.
#' Trees are read once each, and memory holds the distinct clades, each as
#' its parts.
#'
#' @section Where ape and TreeTools differ:
#' - `prop.part()` keeps tips matched by their numbers unless
#'   `check.labels = TRUE`; here tips are always matched by label.
#' - A node of one child: `prop.part()` lists its clade again, beside the
#'   child's, and counts the two apart, so that `consensus()` can label a
#'   node with a frequency above 1 and `prop.clades()` count a split more
#'   often than there are trees. Here a tree holds a clade or does not.
#' - `clade_support()` gives fractions, where `prop.clades()` gives numbers
#'   of trees, and 0 for a clade no tree holds, where `prop.clades()` gives
#'   `NA`. Unrooted, the support of a node is that of the split of the edge
#'   above it, and the root's (the whole tip set) is 1; `prop.clades(rooted
#'   = FALSE)` gives `NA` to one of the two children of a root of two, whose
#'   split is the other's.
#' - Unrooted, a split is named by its side without the first tip;
#'   `prop.part()` after `unroot()` and `prop.clades()` name it by the
#'   smaller side.
#' - `consensus_tree()` keeps the clades held by a fraction `p` of the trees
#'   or more, and at `p = 0.5` those held by more than half, as `consensus()`
#'   does; the unrooted consensus is rooted where its first tip joins the
#'   rest. Its node labels are the frequencies, the root's 1.
#'
#' @section Reading files tree by tree:
#' `trees` may be the paths of plain tree files (Newick or Nexus, several
#' runs of one analysis, say) instead of a list: each file is then read
#' tree by tree, natively, and each tree let go once its clades are entered,
#' so that memory holds the table of clades, not the sample (nor the file,
#' whose pages are let go as the read moves on). `skip` and `thin` select
#' each file's trees as [read_tree()] selects them (a fraction of a burn-in
#' is taken of each file's trees). Tips are matched by label across the
#' files. A Nexus file's trees are numbered in the order their tips appear,
#' which changes no clade. Compressed files are refused: read them with
#' [read_tree()].
#'
#' @param trees A list of tree indexes (as [read_tree()] gives several) or a
#'   `multiPhylo`; or the paths of plain tree files, read tree by tree (see
#'   "Reading files tree by tree" in [clade_counts()]).
#' @param skip,thin For paths: the burn-in left out of each file and the
#'   thinning after it, as [read_tree()] takes them.
#' @param rooted `TRUE` to count clades, `FALSE` to count splits.
#' @return `clade_counts()`: a data frame with one row per clade, the most
#'   frequent first (then the larger first, then as first entered), and the
#'   columns `size` (its number of tips), `count` (the number of trees that
#'   hold it), `frequency` (`count` over the number of trees) and `tips` (a
#'   list of its tip labels, in the first tree's order).
#' @seealso [tree_distance()] for distances between trees.
#' @export
#' @examples
#' trees <- read_tree(text = c("((a,b),(c,d));", "((a,b),c,d);", "((b,a),(d,c));"))
#' clade_counts(trees)
#' clade_counts(trees, rooted = FALSE)
#' clade_support(trees[[1]], trees)
#' consensus_tree(trees, p = 1)
#'
#' if (requireNamespace("ape", quietly = TRUE)) {
#'   phylos <- as_phylo(trees)
#'   print(ape::prop.part(phylos))
#'   print(ape::prop.clades(phylos[[1]], phylos, rooted = TRUE) / length(phylos))
#'   print(ape::write.tree(ape::consensus(phylos, p = 1)))
#' }
clade_counts <- function(trees, rooted = TRUE, skip = 0, thin = 1) {
  call <- sys.call()
  check_flag(rooted, "rooted", call)
  sample <- summary_sample(trees, call, skip, thin)
  counted <- native_summary(.Call(`_dendrokit_rcpp_countClades`, sample$handles, sample$codes, rooted,
                                  colliding_fingerprints()), call, sample)
  order <- order(counted$count, lengths(counted$tips), decreasing = TRUE, method = "radix")
  tips <- counted$tips[order]
  sizes <- lengths(tips)
  clades <- data.frame(size = sizes, count = counted$count[order], frequency = counted$count[order] / counted$trees)
  clades$tips <- unname(split(sample$labels[unlist(tips)], rep.int(seq_along(tips), sizes)))
  clades
}

#' @rdname clade_counts
#' @param tree A tree index (or a `phylo` object) whose nodes to support.
#' @param as_tree `TRUE` to give `tree` with the supports as its node labels.
#' @return `clade_support()`: the fraction of `trees` that hold the clade of
#'   each inner node of `tree`, in the order of their ids, named by them; or
#'   with `as_tree = TRUE`, `tree` as a new index whose node labels are these
#'   fractions.
#' @export
clade_support <- function(tree, trees, rooted = TRUE, as_tree = FALSE, skip = 0, thin = 1) {
  call <- sys.call()
  check_flag(as_tree, "as_tree", call)
  check_flag(rooted, "rooted", call)
  if (!is.character(trees)) trees <- sample_trees(trees, call)
  tree <- as_tree_index(tree, call)
  sample <- summary_sample(trees, call, skip, thin, tree = tree)
  supported <- native_summary(.Call(`_dendrokit_rcpp_cladeSupport`, sample$tree_handle, sample$tree_codes,
                                    sample$handles, sample$codes, rooted, colliding_fingerprints()), call, sample)
  by_id <- order(supported$ids)
  support <- stats::setNames(supported$count[by_id] / supported$trees, supported$ids[by_id])
  if (!as_tree) return(support)
  phylo <- as_phylo(tree)
  phylo$node.label <- frequency_labels(support)
  tree_index(phylo)
}

#' @rdname clade_counts
#' @param p The least fraction of the trees that hold a clade of the
#'   consensus, from 0.5 (majority rule: more than half) to 1 (strict).
#' @return `consensus_tree()`: a tree index of the consensus, numbered as ape
#'   numbers trees, its tips in the first tree's order, its node labels the
#'   frequencies of their clades.
#' @export
consensus_tree <- function(trees, p = 0.5, rooted = TRUE, skip = 0, thin = 1) {
  call <- sys.call()
  check_flag(rooted, "rooted", call)
  if (!is.numeric(p) || length(p) != 1 || is.na(p) || p < 0.5 || p > 1) {
    abort(sprintf("`p` must be one number from 0.5 to 1, not %s", shown_value(p)), call)
  }
  sample <- summary_sample(trees, call, skip, thin)
  nested <- native_summary(.Call(`_dendrokit_rcpp_consensusClades`, sample$handles, sample$codes, rooted,
                                 as.double(p), colliding_fingerprints()), call, sample)
  phylo <- structure(list(edge = nested$edge, tip.label = sample$labels, Nnode = length(nested$count),
                          node.label = frequency_labels(nested$count / nested$trees)), class = "phylo")
  tree_index(phylo)
}

# Frequencies as node labels: four significant digits, 1 for a clade of
# every tree.
frequency_labels <- function(frequency) sprintf("%.4g", frequency)
