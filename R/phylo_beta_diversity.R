#' Phylogenetic similarity and distance between communities
#'
#' For every pair of communities, the phylogenetic Sorensen similarity
#' (`"phylosor"`, as [picante::phylosor()] gives it) or the unweighted
#' UniFrac distance (`"unifrac"`, as phyloseq's `UniFrac(weighted = FALSE)`
#' defines it on a rooted tree).
#'
#' Both come from the rooted PD of each community and of each pair's union
#' (as [phylo_diversity()] counts PD with `include_root = TRUE`): the shared
#' length of a pair is PD(a) + PD(b) - PD(a and b together), the unique
#' length PD(a and b together) less the shared one.
#' - phylosor: the shared length over the mean of the two PDs,
#'   2 shared / (PD(a) + PD(b));
#' - unifrac: the unique length over the length of the edges either
#'   community reaches, unique / PD(a and b together).
#'
#' A pair of empty communities has no length to divide by: both give
#' `NaN`, as picante's `phylosor()` does. An empty community beside another
#' gives a phylosor of 0 and a UniFrac of 1.
#'
#' The union of a pair is a merge of the two lists of tips in the index's
#' order, so each pair costs time in proportion to the two communities'
#' sizes: O(m^2 k) for m communities of k species, and memory linear in
#' them (no distance matrix of the tree).
#'
#' @inheritParams phylo_diversity
#' @param measure `"phylosor"` or `"unifrac"`.
#' @return A `dist` object of the pairs, labelled by the communities' names
#'   (the matrix's row names or the list's names).
#' @seealso [phylo_diversity()].
#' @export
#' @examples
#' tree <- read_tree(text = "(((a:1,b:2):3,c:4):5,(d:6,e:7):8);")
#' sites <- list(ab = c("a", "b"), abc = c("a", "b", "c"), de = c("d", "e"))
#' phylo_beta_diversity(tree, sites)
#' phylo_beta_diversity(tree, sites, measure = "unifrac")
#'
#' # Beside picante
#' if (requireNamespace("picante", quietly = TRUE)) {
#'   phy <- ape::read.tree(text = "(((a:1,b:2):3,c:4):5,(d:6,e:7):8);")
#'   samp <- rbind(ab = c(1, 1, 0, 0, 0), abc = c(1, 1, 1, 0, 0), de = c(0, 0, 0, 1, 1))
#'   colnames(samp) <- c("a", "b", "c", "d", "e")
#'   print(picante::phylosor(samp, phy))
#' }
phylo_beta_diversity <- function(tree, communities, measure = c("phylosor", "unifrac"), missing = c("error", "drop")) {
  call <- sys.call()
  tree <- open_tree(tree, call)
  edge_length <- lengths_for_query(tree, call)
  measure <- measure[1]
  check_choice(measure, c("phylosor", "unifrac"), "measure", call)
  missing <- missing[1]
  check_choice(missing, c("error", "drop"), "missing", call)
  table <- community_table(tree, communities, missing, call)
  alone <- community_measures(tree, table, measure_flags("pd", TRUE, FALSE), edge_length, call)$pd
  together <- refusing_call(.Call(`_dendrokit_rcpp_unionDiversity`, tree$handle, as.integer(table$tips),
                                  as.integer(table$starts), tree$edge, edge_length), call)
  count <- length(alone)
  pairs <- which(lower.tri(diag(count)), arr.ind = TRUE)
  sums <- alone[pairs[, 1]] + alone[pairs[, 2]]
  shared <- sums - together
  values <- if (measure == "phylosor") 2 * shared / sums else (together - shared) / together
  structure(values, Size = count, Labels = table$names, Diag = FALSE, Upper = FALSE, method = measure,
            call = call, class = "dist")
}
