#' Maximum clade credibility tree, and the ages of clades across a sample
#'
#' `mcc_tree()` picks the sampled tree whose clades have the highest
#' credibility, as [phangorn::maxCladeCred()] does: the sum of the logs of
#' their frequencies in the sample (the product of the frequencies), or with
#' `score = "sum"` the sum of the frequencies. Its node labels are its
#' clades' frequencies, and its node heights are kept, or set to the mean or
#' median height of each clade across the trees that hold it.
#' `clade_ages()` gives, for each inner node of `tree`, the age of the common
#' ancestor of its tips in every tree of the sample, whether they form a
#' clade there or not, so that every tree contributes.
#'
#' Clades are rooted clades of two tips or more, matched by label as in
#' [clade_counts()]; a node of one child has its child's clade. Heights and
#' ages are measured from the youngest tip of each tree, as [node_age()]
#' measures them and as dating programs report them. The 95% HPD interval is
#' the shortest interval that holds 95% of the heights (of `round(0.95 * k)
#' + 1` of k sorted heights, as `coda::HPDinterval()` takes it).
#'
#' @section Where phangorn differs:
#' `maxCladeCred()` scores by the logs of the frequencies relative to the most
#' frequent clade (the root's, held by every tree), which are the same; it
#' counts a node of one child apart (see [clade_counts()]). It labels nodes
#' with frequencies but gives no heights.
#'
#' @inheritParams clade_counts
#' @param score `"log"` (the product of the clades' frequencies) or `"sum"`.
#' @param heights `"keep"` the chosen tree's node heights, or set them to the
#'   `"mean"` or `"median"` height of each clade in the trees that hold it.
#'   Tips keep their heights.
#' @return `mcc_tree()`: a tree index of the chosen tree, its node labels the
#'   frequencies of its clades, with the attributes `"sample_tree"` (its
#'   number in `trees`; for files, among the trees kept, file after file),
#'   `"credibility"` (its score), and `"clades"`: a data
#'   frame with a row per inner node (`node`, its id) and the columns
#'   `frequency`, `height_mean`, `height_median`, `height_lower` and
#'   `height_upper` (the 95% HPD interval), over the trees that hold the
#'   node's clade. Every tree needs edge lengths, except with
#'   `heights = "keep"`, where a sample without them gives `NA` heights (a
#'   sample of files, whose trees are read again for their heights, needs
#'   them always).
#'
#'   `clade_ages()`: a list of `ages`, a matrix with a row per inner node of
#'   `tree` (named by its id) and a column per tree, and `summary`, a data
#'   frame with a row per inner node: `node`, `monophyletic` (the fraction
#'   of trees in which its tips form a clade), and `age_mean`, `age_median`,
#'   `age_lower` and `age_upper` over all the trees. Every tree of `trees`
#'   needs edge lengths.
#' @seealso [clade_counts()], [node_age()].
#' @export
#' @examples
#' trees <- read_tree(text = c("((a:1,b:1):2,(c:2,d:2):1);", "((a:2,b:2):1,(c:1,d:1):2);",
#'                             "(((a:1,b:1):1,c:2):1,d:3);"))
#' mcc <- mcc_tree(trees, heights = "mean")
#' write_tree(mcc)
#' attr(mcc, "clades")
#' clade_ages(trees[[1]], trees)
#'
#' if (requireNamespace("phangorn", quietly = TRUE)) {
#'   print(phangorn::maxCladeCred(as_phylo(trees), tree = FALSE))
#' }
mcc_tree <- function(trees, score = "log", heights = "keep", skip = 0, thin = 1) {
  call <- sys.call()
  check_choice(score, c("log", "sum"), "score", call)
  check_choice(heights, c("keep", "mean", "median"), "heights", call)
  sample <- summary_sample(trees, call, skip, thin)
  # A list's indexes give their lengths to the second pass; a sample of
  # files is read again for them, and must have them.
  chosen <- native_summary(.Call(`_dendrokit_rcpp_cladeCredibility`, sample$handles, sample$codes,
                                 colliding_fingerprints(), score == "log", sample$trees), call, sample)
  if (chosen$unmeasured > 0 && heights != "keep") abort(no_lengths_message(chosen$unmeasured), call)
  best <- as.integer(chosen$best)
  # The passes over the files warned of an unfinished file already.
  quietly <- function(expr) withCallingHandlers(expr, dendrokit_warning = function(warning) invokeRestart("muffleWarning"))
  tree <- quietly(sample_tree(sample, best, call))
  clades <- data.frame(node = chosen$ids, frequency = chosen$count / chosen$trees, height_mean = chosen$mean,
                       height_median = chosen$median, height_lower = chosen$lower, height_upper = chosen$upper)
  clades <- clades[order(clades$node), ]
  rownames(clades) <- NULL
  phylo <- as_phylo(tree)
  phylo$node.label <- frequency_labels(clades$frequency)
  if (heights != "keep") {
    tips <- seq_along(phylo$tip.label)
    height <- numeric(length(tips) + phylo$Nnode)
    height[tips] <- node_age(tree, tips)
    height[clades$node] <- clades[[paste0("height_", heights)]]
    phylo$edge.length <- height[phylo$edge[, 1]] - height[phylo$edge[, 2]]
  }
  structure(tree_index(phylo), sample_tree = best, credibility = chosen$credibility, clades = clades)
}

#' @rdname mcc_tree
#' @param tree A tree index (or `phylo` object) whose clades to date.
#' @export
clade_ages <- function(tree, trees, skip = 0, thin = 1) {
  call <- sys.call()
  if (!is.character(trees)) {
    trees <- sample_trees(trees, call)
    unmeasured <- which(vapply(trees, function(each) is.null(each$edge_length), TRUE))
    if (length(unmeasured) > 0) abort(no_lengths_message(unmeasured[1]), call)
  }
  tree <- as_tree_index(tree, call)
  sample <- summary_sample(trees, call, skip, thin, tree = tree)
  lists <- function(field) if (is.null(sample$paths)) lapply(sample$trees, `[[`, field)
  ages <- native_summary(.Call(`_dendrokit_rcpp_cladeAges`, sample$tree_handle, sample$tree_codes, sample$handles,
                               sample$codes, lists("edge"), lists("edge_length")), call, sample)
  by_id <- order(ages$ids)
  age <- ages$age[by_id, , drop = FALSE]
  dimnames(age) <- list(ages$ids[by_id], names(sample$trees))
  summary <- data.frame(node = ages$ids[by_id], monophyletic = rowMeans(ages$monophyletic[by_id, , drop = FALSE]),
                        age_mean = ages$mean[by_id], age_median = ages$median[by_id], age_lower = ages$lower[by_id],
                        age_upper = ages$upper[by_id])
  list(ages = age, summary = summary)
}

no_lengths_message <- function(number) {
  sprintf("tree %d has no edge lengths: heights and ages need them", number)
}
