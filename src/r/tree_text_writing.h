#ifndef DENDROKIT_TREE_TEXT_WRITING_H
#define DENDROKIT_TREE_TEXT_WRITING_H

// The R side of writing tree text and of the walk over edge lists: the
// writer and the walk (core/text/newick_writer.h, core/edges/) are a library
// without R, and these routines hand them R's vectors and make R objects of
// what they give. Each checks the type and length of every argument itself,
// before any other work, and refuses what it cannot take with a Refusal
// (core/common/refusals.h), which the routine's frame hands to R with its
// kind and place.
#include <Rcpp.h>

namespace dendrokit {

// The rows of an integer edge matrix in the pre-order from `root`, counted
// from 1, children in row order; refuses an edge list that is not one tree
// under `root` (edge_rows_check.h).
SEXP rcpp_orderRowsInPreorder(SEXP edge, SEXP root);

// Newick text (a raw vector) of the subtree of `start` in an integer edge
// matrix whose ids 1..length(tip_labels) take the tip labels and the next
// ones the node labels; `edge_lengths` (one per row) and `root_length` may be
// NULL. Refuses an edge list in which an id is the child of two rows or the
// subtree runs into a cycle.
SEXP rcpp_writeNewick(SEXP edge, SEXP start, SEXP tip_labels, SEXP node_labels, SEXP edge_lengths,
                      SEXP root_length);

// The Newick text of the whole tree of an integer edge matrix, one string
// marked UTF-8, when its rows list the tree below `root` in ape's numbering
// and in pre-order (preorder_tip_count in newick_writer.h), as an index of a
// read tree or of an ape tree in cladewise order holds them: the text of
// rcpp_writeNewick for that tree, with the labels that as_phylo() gives
// (each tip's id when `tip_labels` is not one per tip, no node labels when
// `node_labels` is not one per inner node). NULL when the rows are not so,
// or a label is an R string that is neither ASCII nor marked UTF-8 and
// UTF-8, which R is to convert or refuse first. Checks its arguments as
// rcpp_writeNewick does; reads the rows once to check them and once to
// write, and makes no R string but the text.
SEXP rcpp_writeTreeNewick(SEXP edge, SEXP root, SEXP tip_labels, SEXP node_labels, SEXP edge_lengths,
                          SEXP root_length);

}  // namespace dendrokit

#endif
