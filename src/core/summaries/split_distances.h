#ifndef DENDROKIT_SPLIT_DISTANCES_H
#define DENDROKIT_SPLIT_DISTANCES_H

// Robinson-Foulds distances between trees whose clades (or splits) a
// CladeTable has entered: for two trees, the number of clades that one
// holds and the other does not. Without R.
//
// A distance is the two trees' clade counts less twice the clades they
// share. Shared clades are counted in two ways, by how many trees hold each:
// - a clade that a fair share of the trees hold is a bit of each tree's
//   bitset, and a pair shares the bits both set (one AND and one popcount
//   per 64 such clades and pair);
// - any other clade held by two trees or more subtracts its share from each
//   pair of the trees that hold it, from the list of those trees;
// - a clade of one tree only is shared by no pair, and costs nothing.
// So a sample whose clades most trees hold costs a few words per pair, and
// one whose clades few trees hold costs the pairs that share them.
#include "core/summaries/clade_table.h"
#include "core/common/interrupts.h"

#include <cstdint>
#include <vector>

namespace dendrokit {

// The clades of each tree: tree t's are the entries [first[t], first[t + 1])
// of `entries`, sorted, each once.
struct TreeClades {
  std::vector<std::uint32_t> first{0};
  std::vector<std::uint32_t> entries;

  std::uint32_t tree_count() const { return static_cast<std::uint32_t>(first.size() - 1); }
  std::uint32_t size(std::uint32_t tree) const { return first[tree + 1] - first[tree]; }
  // Adds a tree's entries (any order, repeats allowed).
  void add(std::vector<std::uint32_t> tree_entries);
};

// The distances of every pair of trees i > j, in the order of R's `dist`
// (j by j, then i by i), or with `rows` trees below the tree count, of each of
// the first `rows` trees (i) against each of the others (j), i by i for each
// j. With `normalized`, each is divided by the two trees' clade counts
// together (0 over 0 giving NaN). `distances` has room for every pair.
void clade_distances(const CladeTable& table, const TreeClades& clades, std::uint32_t rows, bool normalized,
                     double* distances, InterruptCountdown& work);

}  // namespace dendrokit

#endif
