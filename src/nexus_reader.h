#ifndef DENDROKIT_NEXUS_READER_H
#define DENDROKIT_NEXUS_READER_H

// The trees of a Nexus file, as ape::read.nexus() reads them: the TREES
// block's `tree NAME = ...;` commands (`utree` too), named, with the tip
// labels that its TRANSLATE table names replaced by their labels. Keywords
// are read in any case; other blocks and commands are skipped, comments
// dropped outside the trees.
#include "newick_reader.h"

#include <vector>

namespace dendrokit {

// Whether the text, past leading blanks, starts with #NEXUS (in any case).
bool starts_as_nexus(TextCursor cursor);

// Reads the trees from the cursor, which stands at the #NEXUS line. Quoted
// names and labels are kept in `texts`.
void read_nexus_trees(TextCursor& cursor, bool keep_comments, TextArena& texts, std::vector<ParsedTree>& trees);

}  // namespace dendrokit

#endif
