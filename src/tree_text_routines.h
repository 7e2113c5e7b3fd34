#ifndef DENDROKIT_TREE_TEXT_ROUTINES_H
#define DENDROKIT_TREE_TEXT_ROUTINES_H

// The R side of reading and writing tree text. Each routine checks the type
// and length of every argument itself, before any other work, and refuses
// what it cannot take with an InputError.
#include <Rcpp.h>

namespace dendrokit {

// Reads Newick or Nexus text (a raw vector) into a list of trees, each a
// list of `edge` (an integer matrix of ape's ids), `tip_label`,
// `node_label` (NULL without any), `edge_length` (NULL without any; NaN
// where missing), `root_edge` (NULL without one) and, when `keep_comments`
// is TRUE, `comments` (a list of `node` and `comment`). The list is named by
// the trees' names when the text is Nexus.
SEXP rcpp_readTrees(SEXP bytes, SEXP keep_comments);

// The rows of an integer edge matrix in the pre-order from `root`, counted
// from 1, children in row order; refuses an edge list that is not one tree
// under `root`.
SEXP rcpp_orderRowsInPreorder(SEXP edge, SEXP root);

// Newick text (a raw vector) of the subtree of `start` in an integer edge
// matrix whose ids 1..length(tip_labels) take the tip labels and the next
// ones the node labels; `edge_lengths` (one per row) and `root_length` may be
// NULL.
SEXP rcpp_writeNewick(SEXP edge, SEXP start, SEXP tip_labels, SEXP node_labels, SEXP edge_lengths,
                      SEXP root_length);

}  // namespace dendrokit

#endif
