#ifndef DENDROKIT_NEXUS_READER_H
#define DENDROKIT_NEXUS_READER_H

// The trees of a Nexus file, as ape::read.nexus() reads them: the TREES
// block's `tree NAME = ...;` commands (`utree` too), named, with the tip
// labels that its TRANSLATE table names replaced by their labels, and tips
// numbered as ape numbers them (see read_nexus_trees). Keywords are read in
// any case; other blocks and commands are skipped, comments dropped outside
// the trees (a tree's comments between its keyword and its '=' go to its
// root).
#include "core/text/newick_reader.h"

#include <string>
#include <vector>

namespace dendrokit {

// Whether the text, past leading blanks, starts with #NEXUS (in any case).
bool starts_as_nexus(TextCursor cursor);

// Reads the trees from the cursor, which stands at the #NEXUS line. Quoted
// names and labels are kept in `texts`.
//
// Tips are numbered as ape::read.nexus() numbers them. Without a TRANSLATE
// table, in the order they appear, as in Newick. With one, by its rule for
// the trees of the block:
//   - when every tree has a ':' (lengths, as in posterior samples), tip k is
//     the taxon of the table's k-th key, in every tree (tips whose label is
//     no key follow, in the order they appear);
//   - when no tree has one and there are several, tip k is the k-th tip of
//     the first tree, in every tree (tips not in the first tree follow);
//   - otherwise (one tree without lengths, or trees with and without), in
//     the order they appear.
//
// `selection` says which trees are kept (counting every tree of every TREES
// block); the others are skipped, but for the numbering above, which counts
// them: whether they have a ':', and the first tree of a block, which is
// read even when left out.
//
// A text that stops inside a TREES block (no END;, maybe a last tree cut
// short: a run still being written), or after complete trees inside a later
// block or command, gives the trees completed before; the text of
// `unfinished` then says where it stops. Such a text without a complete
// tree, and every other fault, is refused.
// With a `sink`, each kept tree goes to it as soon as its labels are
// translated, its tips numbered in the order they appear.
void read_nexus_trees(TextCursor& cursor, bool keep_comments, TreeSelection& selection, const TreeSink& sink,
                      TextArena& texts, std::vector<ParsedTree>& trees, std::string& unfinished);

}  // namespace dendrokit

#endif
