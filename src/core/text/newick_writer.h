#ifndef DENDROKIT_NEWICK_WRITER_H
#define DENDROKIT_NEWICK_WRITER_H

// Newick text of a subtree of an edge list: labels quoted where the grammar
// needs it (a quote doubled inside), lengths in the shortest decimal text
// that reads back to the same double (R's NA as NA), a node's label and
// length left out where it has none (NaN). A lone node is its label alone,
// so a tree of one unlabelled node is ";". Written by the depth-first walk
// of EdgeListTree, so no depth of tree recurses.
#include "core/edges/edge_list_walk.h"

#include <string>
#include <string_view>

namespace dendrokit {

struct NewickSource {
  const int* children;
  // One per row, or null for a tree without lengths; NaN is a missing one.
  const double* lengths;
  // The label of an id; empty for none.
  virtual std::string_view label(int id) const = 0;
  // Asks for the label of an id that the writer reads soon, so that labels
  // scattered in memory arrive while it writes others.
  virtual void prefetch(int /*id*/) const {}
  virtual ~NewickSource() = default;
};

// Appends the subtree of `start`, ended by ';', to `out`; `root_length` (NaN
// for none) is written as the length of `start`. Returns what the walk
// returns: the rows written, or EdgeListTree::overrun for a subtree that
// reaches an id twice, whose text is then cut short.
std::size_t write_newick(const EdgeListTree& tree, const NewickSource& source, int start, double root_length,
                  std::string& out, InterruptCountdown& work);

// The number of tips when the rows list the tree below `root` in ape's
// numbering and in pre-order, as ape's cladewise order and the reader give
// them: each row's parent an open node of the walk (the root or an inner
// node not yet closed), an inner node's rows straight after the row into
// it, every id once, tips 1..n, the root n + 1 and the inner nodes after
// it. Otherwise 0, and such rows are written by write_newick. One pass over
// the rows, without a map of ids.
std::size_t preorder_tip_count(const int* parents, const int* children, std::size_t rows, int root,
                               InterruptCountdown& work);

// The text write_newick gives for the whole tree of rows that
// preorder_tip_count takes, written in row order.
void write_preorder_newick(const int* parents, std::size_t rows, const NewickSource& source, int root,
                           double root_length, std::string& out, InterruptCountdown& work);

}  // namespace dendrokit

#endif
