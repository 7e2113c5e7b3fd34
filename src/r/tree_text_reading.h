#ifndef DENDROKIT_TREE_TEXT_READING_H
#define DENDROKIT_TREE_TEXT_READING_H

// The R side of reading tree text: the readers (core/text/) are a library
// without R, and this routine hands them R's vectors or a path and makes R
// objects of what they give. It checks the type and length of every
// argument itself, before any other work, and refuses what it cannot take
// with a Refusal (core/common/refusals.h), which the routine's frame hands
// to R with its kind and place.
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

// As rcpp_readTreeIndexes, for the trees that a burn-in of `skip` trees
// leaves, every `thin`-th of them from the first (tree_selection.h); the
// others are scanned for their ends, not read; a file is mapped, its pages
// let go behind the read (mapped_text.h): list(trees, trees_seen),
// the list of trees that rcpp_readTreeIndexes gives and the number of
// trees of the text, kept or not; `skip = Inf` keeps none, which counts
// them. Checks `thin` (a whole number from 1),
// `skip` (a whole number from 0, or Inf), `keep_comments`, then `text`.
SEXP rcpp_readTreeSample(SEXP text, SEXP keep_comments, SEXP skip, SEXP thin);

}  // namespace dendrokit

#endif
