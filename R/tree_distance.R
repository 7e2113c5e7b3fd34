#' Robinson-Foulds distances between trees
#'
#' The Robinson-Foulds distance of two trees is the number of splits (or,
#' rooted, clades) that one tree holds and the other does not.
#' `tree_distance(trees)` gives it for every pair of `trees`, as
#' [phangorn::RF.dist()] and [TreeDist::RobinsonFoulds()] do;
#' `tree_distance(trees, other)` gives it for each of `trees` against each
#' tree of `other`.
#'
#' Tips are matched by label (as in [clade_counts()]): every tree, of
#' `trees` and of `other`, must have the same tip labels. Unrooted, the
#' splits compared are those with two tips or more on each side; rooted, the
#' clades of two tips up to all tips but one. A node of one child adds
#' nothing (its clade is its child's; the edges above and below it split the
#' tips alike). Both peers give that only after [ape::collapse.singles()]:
#' on a `multiPhylo` with such nodes, `RF.dist()` and `RobinsonFoulds()`
#' count them as splits of their own, so that a tree differs from itself
#' without them. With `normalize = TRUE` each distance
#' is divided by the number of splits of the two trees together, as both
#' peers do (`NaN` for two trees without any).
#'
#' @section How the work splits:
#' All the trees are entered once into one table of clades (see
#' [clade_counts()]), which gives each tree its set of clades. A clade held
#' by at least one tree in 32 is a bit of a bitset per tree, and a pair
#' shares the bits that an AND of their bitsets keeps; a rarer clade held by
#' two trees or more lowers the distance of each pair of the trees that hold
#' it; a clade of one tree only costs no pair anything. So the cost is a few
#' machine words per pair for a sample whose clades recur, plus the pairs
#' that each rare clade joins, and memory holds the clades, the bitsets and
#' the answer alone.
#'
#' The pairs fall into blocks of rows: `tree_distance(trees[block], trees)`
#' is the rows `block` of `as.matrix(tree_distance(trees))`, computed
#' without the other rows. Blocks of rows can so be handed to the workers
#' of a `parallel` cluster (or of `future`), each with the whole sample, and
#' bound back together with [rbind()].
#'
#' @section Masking:
#' The castor package exports a `tree_distance()` of its own, which takes
#' two `phylo` objects. When castor is attached after dendrokit
#' (`library(castor)` last), it masks this one: then `tree_distance(trees)`
#' is castor's, which says that argument "treeB" is missing. Call
#' `dendrokit::tree_distance()`, or attach dendrokit last. [dendrokit-package]
#' lists every name shared with ape, phangorn and castor.
#'
#' @inheritParams clade_counts
#' @param trees A list of tree indexes (as [read_tree()] gives several) or a
#'   `multiPhylo`.
#' @param other `NULL`, a tree index (or `phylo` object), or a list of them
#'   (or a `multiPhylo`).
#' @param normalize `TRUE` to divide each distance by the number of splits
#'   of both trees.
#' @return With `other = NULL`, a `dist` object of the distances of all
#'   pairs of `trees`, labelled with their names. With one tree as `other`,
#'   a numeric vector, one distance per tree of `trees`; with a list, a
#'   matrix with a row per tree of `trees` and a column per tree of `other`.
#' @seealso [clade_counts()], [consensus_tree()].
#' @export
#' @examples
#' trees <- read_tree(text = c("((a,b),(c,d),e);", "((a,c),(b,d),e);", "(((a,b),c),d,e);"))
#' tree_distance(trees)
#' tree_distance(trees, trees[[1]])
#' tree_distance(trees, rooted = TRUE, normalize = TRUE)
#'
#' if (requireNamespace("phangorn", quietly = TRUE)) {
#'   print(phangorn::RF.dist(as_phylo(trees)))
#' }
tree_distance <- function(trees, other = NULL, rooted = FALSE, normalize = FALSE) {
  call <- sys.call()
  check_flag(normalize, "normalize", call)
  check_flag(rooted, "rooted", call)
  trees <- sample_trees(trees, call)
  one_other <- inherits(other, "phylo") || inherits(other, "dendrokit_tree")
  if (inherits(other, "phylo")) other <- tree_index(other)
  others <- if (is.null(other)) list() else if (one_other) list(other) else sample_trees(other, call, "other")
  sample <- coded_sample(c(trees, others), call)
  rows <- if (is.null(other)) 0L else length(trees)
  distances <- .Call(`_dendrokit_rcpp_treeDistances`, sample$handles, sample$codes, rows, rooted, normalize,
                     colliding_fingerprints())
  if (is.null(other)) {
    return(structure(distances, Size = length(trees), Labels = names(trees), Diag = FALSE, Upper = FALSE,
                     method = "Robinson-Foulds", class = "dist"))
  }
  if (one_other) return(stats::setNames(distances, names(trees)))
  matrix(distances, nrow = length(trees), dimnames = list(names(trees), names(others)))
}
