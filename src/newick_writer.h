#ifndef DENDROKIT_NEWICK_WRITER_H
#define DENDROKIT_NEWICK_WRITER_H

// Newick text of a subtree of an edge list: labels quoted where the grammar
// needs it (a quote doubled inside), lengths in the shortest decimal text
// that reads back to the same double (R's NA as NA), a node's label and
// length left out where it has none (NaN). A lone node is its label alone,
// so a tree of one unlabelled node is ";". Written by the depth-first walk
// of EdgeListTree, so no depth of tree recurses.
#include "edge_list_walk.h"

#include <string>
#include <string_view>

namespace dendrokit {

struct NewickSource {
  const int* children;
  // One per row, or null for a tree without lengths; NaN is a missing one.
  const double* lengths;
  // The label of an id; empty for none.
  virtual std::string_view label(int id) const = 0;
  virtual ~NewickSource() = default;
};

// Appends the subtree of `start`, ended by ';', to `out`; `root_length` (NaN
// for none) is written as the length of `start`. Returns what the walk
// returns: the rows written, or EdgeListTree::overrun for a subtree that
// reaches an id twice, whose text is then cut short.
std::size_t write_newick(const EdgeListTree& tree, const NewickSource& source, int start, double root_length,
                  std::string& out, InterruptCountdown& work);

}  // namespace dendrokit

#endif
