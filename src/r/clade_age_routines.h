#ifndef DENDROKIT_CLADE_AGE_ROUTINES_H
#define DENDROKIT_CLADE_AGE_ROUTINES_H

// The R side of the clade credibility of sampled trees and of the ages of a
// tree's clades across a sample. Both take `trees` (a list of handles) and
// `codes` (as rcpp_labelSample gives them), or in their place the handle of
// a file sample (rcpp_openTreeFiles; codes NULL), read tree by tree at each
// pass; they judge their arguments themselves, in the order each lists, and
// insert nothing into an index.
#include <Rcpp.h>

namespace dendrokit {

// The tree of the highest clade credibility (rooted clades of two tips or
// more, the whole tip set included, each once): with `byLogs`, the sum
// over its clades of the log of their frequencies in the sample, else of
// the frequencies; the first such tree on a tie. With `treeObjects`, the
// tree indexes of `trees` (NULL for none), it dates the chosen tree's
// clades over the trees that hold them, each at the lowest node that has
// it there, by each tree's fields `edge` and `edge_length` (as
// rcpp_cladeAges takes them), unless a tree has no `edge_length`. A file
// sample is always dated, by the lengths of its trees read again (a tree
// without them refused there), and the chosen tree's ids are taken in that
// pass. Gives list(best, credibility, unmeasured, trees, ids, count, mean,
// median, lower, upper): the chosen tree's number (from 1) and score, the
// number of the first tree without lengths (0 if none), the number of
// trees, and for each inner node of the
// chosen tree in pre-order, its id, the number of trees that hold its
// clade and the summary of those heights (height_summary.h; NA when not
// dated). Reads the indexes; inserts nothing. Checks: `collide`, `byLogs`
// flags, the sample as sample_preorders.h checks it, `treeObjects` NULL or
// a list as long as `trees` (ignored for files); then, in the second pass,
// each tree's edge matrix and lengths (or a file tree's lengths, and that
// the files still hold the trees of the first pass) as it comes to it.
SEXP rcpp_cladeCredibility(SEXP trees, SEXP codes, SEXP collide, SEXP byLogs, SEXP treeObjects);

// For each inner node of `tree` (a handle, with its codes), the age of the
// common ancestor of its tips in each of `trees` (the height above that
// tree's youngest tip, by the lengths `lengths[[t]]` of the rows of
// `edges[[t]]`, the edge matrix the tree was built from; for a file sample,
// `edges` and `lengths` are not read and each tree's own lengths are
// used, a tree without them refused), and whether the
// tips are a clade there: list(ids, age, monophyletic, mean, median,
// lower, upper), the node ids in pre-order, two nodes-by-trees matrices
// and the summary of each node's ages over all the trees
// (height_summary.h). Checks: the sample, `tree`,
// then each tree's edge matrix (an integer matrix of two columns or more)
// and lengths (a double per row) as it comes to it.
SEXP rcpp_cladeAges(SEXP tree, SEXP treeCodes, SEXP trees, SEXP codes, SEXP edges, SEXP lengths);

}  // namespace dendrokit

#endif
