#ifndef DENDROKIT_CLADE_AGE_ROUTINES_H
#define DENDROKIT_CLADE_AGE_ROUTINES_H

// The R side of the clade credibility of sampled trees and of the ages of a
// tree's clades across a sample. Both take `trees` (a list of handles) and
// `codes` (as rcpp_labelSample gives them), judge their arguments
// themselves, in the order each lists, and insert nothing into an index.
#include <Rcpp.h>

namespace dendrokit {

// The clade credibility of each tree (rooted clades of two tips or more,
// the whole tip set included, each once): list(log, sum), the sum over its
// clades of the log of their frequencies in the sample, and of the
// frequencies. Checks: `collide` a flag, then the sample as
// sample_preorders.h checks it.
SEXP rcpp_cladeCredibility(SEXP trees, SEXP codes, SEXP collide);

// For each inner node of `tree` (a handle, with its codes), the age of the
// common ancestor of its tips in each of `trees` (the height above that
// tree's youngest tip, by the lengths `lengths[[t]]` of the rows of
// `edges[[t]]`, the edge matrix the tree was built from), and whether the
// tips are a clade there: list(ids, age, monophyletic), the node ids in
// pre-order and two nodes-by-trees matrices. Checks: the sample, `tree`,
// then each tree's edge matrix (an integer matrix of two columns or more)
// and lengths (a double per row) as it comes to it.
SEXP rcpp_cladeAges(SEXP tree, SEXP treeCodes, SEXP trees, SEXP codes, SEXP edges, SEXP lengths);

}  // namespace dendrokit

#endif
