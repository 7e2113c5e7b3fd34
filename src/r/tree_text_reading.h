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

}  // namespace dendrokit

#endif
