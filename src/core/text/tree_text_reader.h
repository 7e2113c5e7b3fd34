#ifndef DENDROKIT_TREE_TEXT_READER_H
#define DENDROKIT_TREE_TEXT_READER_H

// A whole text of trees read: a UTF-8 byte-order mark skipped, then Nexus
// when the text starts with #NEXUS, Newick otherwise. The library's one
// entry for reading; R's routine and the fuzz target both call it.
#include "core/text/newick_reader.h"
#include "core/text/tree_selection.h"

#include <cstddef>
#include <string>
#include <vector>

namespace dendrokit {

struct ReadTrees {
  std::vector<ParsedTree> trees;
  // The labels and names that are no run of the input; the trees' spans
  // point into it and into the input.
  TextArena texts;
  bool nexus = false;
  // Empty, or the warning of a Nexus text that stops inside its TREES block
  // (see read_nexus_trees).
  std::string unfinished;
};

// Reads the `size` bytes at `text`, which must outlive the result: the
// trees that `selection` keeps, the others only scanned for their ends
// (which `selection` then counts). Refuses with a Refusal what is no tree
// text.
void read_tree_text(const char* text, std::size_t size, bool keep_comments, TreeSelection& selection,
                    ReadTrees& result);

// As above, each kept tree handed to `sink` as it is read (see TreeSink)
// instead of kept in `result.trees`.
void read_tree_text(const char* text, std::size_t size, bool keep_comments, TreeSelection& selection,
                    const TreeSink& sink, ReadTrees& result);

}  // namespace dendrokit

#endif
