#' Phylogenetic diversity of many communities
#'
#' For each community, Faith's phylogenetic diversity (PD), the mean
#' pairwise distance (MPD) and the mean nearest taxon distance (MNTD) of
#' its species, as picante's [picante::pd()], [picante::mpd()] and
#' [picante::mntd()] give them, in one call and without a distance matrix
#' of the tree; with `ses = TRUE`, their standardised effect sizes under a
#' null model, as [picante::ses.pd()], [picante::ses.mpd()] and
#' [picante::ses.mntd()] give them (the negated MPD and MNTD effect sizes
#' are the net relatedness and nearest taxon indices, NRI and NTI).
#'
#' @section The measures:
#' - `pd`: with `include_root = TRUE` (picante's `include.root = TRUE`) the
#'   total length of the edges between the root and the species; with
#'   `FALSE`, that of the subtree spanning the species only (PhyloMeasures'
#'   `pd.query()`), without the way from their common ancestor up to the
#'   root.
#' - `mpd`: the mean distance over the pairs of species. Weighted by
#'   abundance, as picante weighs it: the mean of the whole matrix of the
#'   species' distances, the diagonal included, weighted by the products of
#'   the abundances.
#' - `mntd`: the mean, over the species, of the distance to the nearest
#'   other species of the community; weighted by abundance, the mean
#'   weighted by the species' abundances.
#'
#' @section Communities of one species and empty ones:
#' A community of one species has a PD of its root distance (the path from
#' the root down to it, as picante gives it) with `include_root = TRUE`, and
#' 0 without (the subtree spanning one tip has no edge, where picante warns
#' and gives `NA`); its MPD and MNTD are `NA`, as picante's, since there is
#' no pair of species. An empty community has a PD of 0 (as picante's) and
#' `NA` MPD and MNTD.
#'
#' @section Effect sizes:
#' With `ses = TRUE` each asked measure gets the columns that picante's
#' `ses.*()` functions give: `<measure>.rand.mean` and `<measure>.rand.sd`
#' (the mean and standard deviation of the measure under the null model),
#' `<measure>.obs.z` (the observed value less that mean, over that standard
#' deviation), and for null values drawn at random `<measure>.obs.rank`
#' (the observed value's rank among them and the draws) and
#' `<measure>.obs.p` (that rank over `runs + 1`); plus `ntaxa`, the number
#' of species of each community.
#'
#' - `null = "uniform"`: each community's species are drawn uniformly from
#'   the tips of the tree, keeping its richness (every set of that many
#'   tips equally likely). The mean and standard deviation of rooted PD and
#'   of unweighted MPD are exact, without any draw (the closed forms
#'   PhyloMeasures uses: see the source of `uniform_null_moments.h`), and the
#'   same for every community of one richness; MNTD, unrooted PD and the
#'   weighted means are drawn `runs` times from R's generator (set by
#'   `seed`), the drawn species taking the community's abundances.
#' - `null = "shuffle"`: picante's `taxa.labels`: `runs` times, the labels
#'   of the tips are shuffled (`sample()` of all the tips, one permutation
#'   per run, the one picante's `tipShuffle()` and `taxaShuffle()` draw), and
#'   the measures computed again. With the same `seed` (`set.seed(seed)`
#'   before a picante call) the answers are picante's, draw for draw. The
#'   tree's tips must be numbered 1 to n, as they are in a tree indexed
#'   from ape or read by [read_tree()].
#'
#' @section Cost:
#' PD costs O(k log k) for a community of k species, MPD and MNTD the same
#' (the subtree the species induce, found as in [keep_tips()], and passes
#' over it); memory is linear in the tree and the communities. The first
#' call on an index computes the root distances and the ranked tree of
#' [node_distance()] once. The exact moments cost one pass over the tree
#' for MPD, and for PD the number of distinct clade sizes squared plus the
#' sum of the tips' depths once, then one pass over the clade sizes per
#' distinct richness.
#'
#' @inheritParams common_ancestor
#' @param communities A matrix or data frame of sites (rows) by species
#'   (columns, named by tip labels), of presences or abundances, as picante
#'   takes them; a sparse matrix of the Matrix package, the same way round;
#'   or a list of tip sets (labels, or ids as [tree_index()] takes them).
#'   A species is present where its value is above 0.
#' @param measures Some of `"pd"`, `"mpd"` and `"mntd"`.
#' @param abundance_weighted `TRUE` to weight MPD and MNTD by the
#'   abundances, as picante's `abundance.weighted = TRUE`.
#' @param include_root `TRUE` for PD from the root, `FALSE` for the subtree
#'   spanning the species.
#' @param missing `"error"`: species that are no tips of the tree are an
#'   error naming them; `"drop"`: they are left out, with a warning naming
#'   them.
#' @param ses `TRUE` to add the effect sizes.
#' @param null The null model of the effect sizes: `"uniform"` or
#'   `"shuffle"`.
#' @param runs The number of random draws where the null values are drawn.
#' @param seed `NULL`, or a seed for [set.seed()] before the draws; R's
#'   random state is restored afterwards.
#' @return A data frame with one row per community (named by the rows of the
#'   matrix or the names of the list) and one column per measure, named
#'   `pd`, `mpd` and `mntd`, and with `ses = TRUE` the columns above.
#' @seealso [node_distance_matrix()] for the distances themselves.
#' @export
#' @examples
#' tree <- read_tree(text = "(((a:1,b:2):3,c:4):5,(d:6,e:7):8);")
#' sites <- rbind(s1 = c(a = 1, b = 1, c = 0, d = 1, e = 0),
#'                s2 = c(a = 0, b = 2, c = 3, d = 0, e = 1))
#' phylo_diversity(tree, sites)
#' phylo_diversity(tree, list(one = "a", ade = c("a", "d", "e")), include_root = FALSE)
#' phylo_diversity(tree, sites, ses = TRUE, seed = 1)
#'
#' # Beside picante
#' if (requireNamespace("picante", quietly = TRUE)) {
#'   phy <- ape::read.tree(text = "(((a:1,b:2):3,c:4):5,(d:6,e:7):8);")
#'   print(picante::pd(sites, phy))
#'   print(picante::mpd(sites, ape::cophenetic.phylo(phy)))
#'   print(picante::mntd(sites, ape::cophenetic.phylo(phy)))
#' }
phylo_diversity <- function(tree, communities, measures = c("pd", "mpd", "mntd"), abundance_weighted = FALSE,
                            include_root = TRUE, missing = c("error", "drop"), ses = FALSE,
                            null = c("uniform", "shuffle"), runs = 999L, seed = NULL) {
  call <- sys.call()
  tree <- open_tree(tree, call)
  edge_length <- lengths_for_query(tree, call)
  measures <- diversity_measures(measures, call)
  check_flag(abundance_weighted, "abundance_weighted", call)
  check_flag(include_root, "include_root", call)
  check_flag(ses, "ses", call)
  missing <- missing[1]
  check_choice(missing, c("error", "drop"), "missing", call)
  null <- null[1]
  check_choice(null, c("uniform", "shuffle"), "null", call)
  table <- community_table(tree, communities, missing, call)
  asked <- measure_flags(measures, include_root, abundance_weighted)
  values <- community_measures(tree, table, asked, edge_length, call)
  result <- as.data.frame(values[measures])
  row.names(result) <- table$names
  if (!ses) return(result)
  effects <- effect_sizes(tree, table, values, measures, asked, null, runs, seed, edge_length, call)
  result <- cbind(data.frame(ntaxa = diff(table$starts)), result, effects)
  row.names(result) <- table$names
  result
}

diversity_measures <- function(measures, call) {
  choices <- c("pd", "mpd", "mntd")
  if (!is.character(measures) || length(measures) == 0 || anyNA(measures) || !all(measures %in% choices)) {
    abort(sprintf("`measures` must hold some of %s, not %s", paste0("\"", choices, "\"", collapse = ", "),
                  shown_value(measures)), call)
  }
  choices[choices %in% measures]
}

# The flags the routines take: PD, MPD, MNTD, rooted PD, weighted means.
measure_flags <- function(measures, include_root, abundance_weighted) {
  c(c("pd", "mpd", "mntd") %in% measures, include_root, abundance_weighted)
}

community_measures <- function(tree, table, asked, edge_length, call) {
  refusing_call(.Call(`_dendrokit_rcpp_communityDiversity`, tree$handle, as.integer(table$tips),
                      as.integer(table$starts), as.numeric(table$weights), asked, tree$edge, edge_length), call)
}
