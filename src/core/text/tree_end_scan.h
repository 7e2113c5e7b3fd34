#ifndef DENDROKIT_TREE_END_SCAN_H
#define DENDROKIT_TREE_END_SCAN_H

// The scan over a tree that a read leaves out (a burn-in, thinning): to the
// ';' that ends it, outside quotes and comments, by memchr over the bytes
// that matter, without parsing the tree. Without R.
#include "core/text/text_cursor.h"

namespace dendrokit {

// Moves the cursor past the ';' that ends the tree at it (blanks and
// comments before it included), outside quotes and comments, without
// reading the tree: its faults but a missing ';' go unseen. Gives whether a
// ':' stands in it outside quotes and comments (whether the tree has
// lengths). A text that ends first is refused as a tree without its ';', at
// the text's end.
bool skip_newick_tree(TextCursor& cursor);

}  // namespace dendrokit

#endif
