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
  # A file sample is read again for the ages, and must have lengths.
  unmeasured <- if (is.null(sample$paths)) which(vapply(sample$trees, function(tree) is.null(tree$edge_length), TRUE))
  if (length(unmeasured) > 0 && heights != "keep") abort(no_lengths_message(unmeasured[1]), call)
  scores <- native_summary(.Call(`_dendrokit_rcpp_cladeCredibility`, sample$handles, sample$codes,
                                 colliding_fingerprints()), call, sample)[[score]]
  best <- which.max(scores)
  # The first pass warned of an unfinished file already.
  quietly <- function(expr) withCallingHandlers(expr, dendrokit_warning = function(warning) invokeRestart("muffleWarning"))
  tree <- quietly(sample_tree(sample, best, call))
  ages <- if (length(unmeasured) == 0) quietly(sample_ages(tree, sample, call))
  ids <- if (is.null(ages)) NULL else ages$ids
  clades <- if (is.null(ages)) {
    support <- clade_support(tree, sample$trees)
    data.frame(node = as.integer(names(support)), frequency = unname(support), height_mean = NA_real_,
               height_median = NA_real_, height_lower = NA_real_, height_upper = NA_real_)
  } else {
    held_ages <- lapply(seq_along(ids), function(row) ages$age[row, ages$monophyletic[row, ]])
    data.frame(node = ids, frequency = rowMeans(ages$monophyletic), age_summary(held_ages, "height"))
  }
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
  structure(tree_index(phylo), sample_tree = best, credibility = scores[best], clades = clades)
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
  sample <- summary_sample(trees, call, skip, thin)
  ages <- sample_ages(tree, sample, call)
  by_id <- order(ages$ids)
  age <- ages$age[by_id, , drop = FALSE]
  dimnames(age) <- list(ages$ids[by_id], names(sample$trees))
  summary <- data.frame(node = ages$ids[by_id], monophyletic = rowMeans(ages$monophyletic[by_id, , drop = FALSE]),
                        age_summary(lapply(seq_len(nrow(age)), function(row) age[row, ]), "age"))
  list(ages = age, summary = summary)
}

# The native ages of the clades of `tree` in each tree of `sample` (as
# summary_sample() gives it, with lengths): ids, age and monophyletic.
sample_ages <- function(tree, sample, call) {
  if (is.null(sample$paths)) {
    trees <- sample$trees
    coded <- coded_sample(trees, call, tree = tree)
    return(.Call(`_dendrokit_rcpp_cladeAges`, coded$tree_handle, coded$tree_codes, coded$handles, coded$codes,
                 lapply(trees, `[[`, "edge"), lapply(trees, `[[`, "edge_length")))
  }
  labelled <- with_tree_codes(sample, tree, call)
  native_summary(.Call(`_dendrokit_rcpp_cladeAges`, labelled$tree_handle, labelled$tree_codes, sample$handles, NULL,
                       NULL, NULL), call, sample)
}

no_lengths_message <- function(number) {
  sprintf("tree %d has no edge lengths: heights and ages need them", number)
}

# The mean, median and 95% HPD interval of each vector of `values`, as
# columns named after `prefix`.
age_summary <- function(values, prefix) {
  intervals <- vapply(values, highest_density_interval, numeric(2))
  summary <- data.frame(vapply(values, mean, 0), vapply(values, stats::median, 0), intervals[1, ], intervals[2, ])
  names(summary) <- paste0(prefix, c("_mean", "_median", "_lower", "_upper"))
  summary
}

# The shortest interval of sorted values that holds `mass` of them, as
# coda::HPDinterval() takes it.
highest_density_interval <- function(values, mass = 0.95) {
  values <- sort(values)
  count <- length(values)
  if (count == 0) return(c(NA_real_, NA_real_))
  if (count == 1) return(c(values, values))
  gap <- max(1, min(count - 1, round(count * mass)))
  starts <- seq_len(count - gap)
  best <- which.min(values[starts + gap] - values[starts])
  c(values[best], values[best + gap])
}
