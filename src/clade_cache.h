#ifndef DENDROKIT_CLADE_CACHE_H
#define DENDROKIT_CLADE_CACHE_H

// Totals kept with the index and computed by the first query that asks for
// them, in one pass (O(nodes) time, 4 or 8 bytes per node): tip counts over
// the index's order, whose slots head proper subtrees (a contiguous range of
// ranks each), and distances from the root down the covered slots, whose
// parent entries lead to the root. Once computed, the totals stay true for
// the life of the index: child lists never change after the build, and the
// common-ancestor query inserts entries only for ids outside the order and
// the cover (and a parent for the root, which no total reads).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dendrokit {

struct TreeIndex;
class InterruptCountdown;

struct CladeCache {
  // The number of tips among the ranks before each rank, and in all; empty
  // until computed. The tips of a slot in the order are those of its ranks.
  std::vector<std::uint32_t> tips_before_rank;
  // The sum of the edge lengths from the root, when the tree has them.
  std::vector<double> root_distances;
};

// The cache with its tip counts: a tip is a slot without children.
const CladeCache& clade_counts(TreeIndex& index, InterruptCountdown& work);

// The cache with its root distances, from the edge rows the index was built
// from: `child_ids` is their child column and `lengths` holds one length per
// row. The length of a row goes to its child; rows whose child is outside
// the cover, and the root's own row if it has one, are not read. A missing
// (NA or NaN) length that would be read is an error naming the row, and
// leaves the distances uncomputed.
const CladeCache& clade_root_distances(TreeIndex& index, const int* child_ids, const double* lengths,
                                       std::size_t rows, InterruptCountdown& work);

}  // namespace dendrokit

#endif
