#ifndef DENDROKIT_TREE_TEXT_ROUTINES_H
#define DENDROKIT_TREE_TEXT_ROUTINES_H

// The R side of reading and writing tree text: the only part of it that
// knows R's objects. The readers, the writer and the walk over edge lists
// are a library without R (tree_text_reader.h, newick_writer.h,
// edge_list_walk.h); these routines hand them R's vectors and make R
// objects of what they give. Each checks the type and length of every
// argument itself, before any other work, and refuses what it cannot take
// with a Refusal (refusals.h), which the routine's frame hands to R with
// its kind and place.
#include <Rcpp.h>

namespace dendrokit {

// Reads Newick or Nexus text into a list of indexed trees. `text` is the
// text's bytes (a raw vector), or the path of a plain file (one string, in
// the native encoding), read here into native memory. Each tree is a list
// of `edge` (an integer matrix of ape's ids, rows parent first),
// `tip_label`, `node_label` (NULL without any; both label vectors over a
// native store, tip labels equal to the tree before's sharing its store),
// `edge_length` (NULL without any; NaN where missing, NA where the text
// says NA), `root_edge` (NULL without one), `comments` (when
// `keep_comments` is TRUE: a list of `node` and `comment`) and `handle`,
// the index built from `edge` with the root tips + 1. The list is named by
// the trees' names when the text is Nexus, and has the attribute
// "unfinished" (the warning's text) when it is a Nexus text that stops
// inside its TREES block. Labels, names and comments are marked UTF-8 where
// their bytes are valid UTF-8, and Latin-1 otherwise, so that no byte is
// lost and every string prints. Checks `keep_comments`, then `text`; a file
// that cannot be read is refused as file_unreadable.
SEXP rcpp_readTreeIndexes(SEXP text, SEXP keep_comments);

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
