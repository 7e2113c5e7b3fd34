#ifndef DENDROKIT_CLADE_CACHE_H
#define DENDROKIT_CLADE_CACHE_H

// Totals kept with the index and computed by the first query that asks for
// them, in one pass (O(nodes) time, 4 or 24 bytes per node): tip counts over
// the index's order, whose slots head proper subtrees (a contiguous range of
// ranks each), and the edge lengths of the covered slots, whose parent
// entries lead to the root, with their sums up to each jump link's target. Once computed, the totals stay true for
// the life of the index: child lists never change after the build, and the
// common-ancestor query inserts entries only for ids outside the order and
// the cover (and a parent for the root, which no total reads).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dendrokit {

struct TreeIndex;
class InterruptCountdown;

// A sum of edge lengths, held as `high + low` where `low` is what rounding
// `high` lost: sums of such sums stay exact to about twice a double's
// precision, so that a sum of a few of them rounds to within an ulp or two
// of the exact sum, however different the lengths added.
struct LengthSum {
  double high = 0;
  double low = 0;

  // Knuth's two-sum: the rounding error of `high + value` exactly.
  void add(double value) {
    const double sum = high + value;
    const double value_part = sum - high;
    low += (high - (sum - value_part)) + (value - value_part);
    high = sum;
  }
  void add(const LengthSum& other) {
    add(other.high);
    low += other.low;
  }
  // An infinite (or NaN) sum makes the error NaN; the sum itself is the answer.
  double value() const { return std::isfinite(high) ? high + low : high; }
};

struct CladeCache {
  // The number of tips among the ranks before each rank, and in all; empty
  // until computed. The tips of a slot in the order are those of its ranks.
  std::vector<std::uint32_t> tips_before_rank;
  // For each covered slot, when the tree has lengths: the length of the
  // edge above it (0 for the root), and the sum of the lengths from it up to
  // the target of its jump link. Empty until computed.
  std::vector<double> parent_lengths;
  std::vector<LengthSum> jump_lengths;
};

// The cache with its tip counts: a tip is a slot without children.
const CladeCache& clade_counts(TreeIndex& index, InterruptCountdown& work);

// The cache with its edge lengths, from the edge rows the index was built
// from: `child_ids` is their child column and `lengths` holds one length per
// row. The length of a row goes to its child; rows whose child is outside
// the cover, and the root's own row if it has one, are not read. A missing
// (NA or NaN) length that would be read is an error naming the row, and
// leaves the lengths uncomputed. A jump link's sum adds the edge above the
// slot to the sums of its parent's link and of that link's target, which
// together span the same path, as the build chose the link.
const CladeCache& clade_path_lengths(TreeIndex& index, const int* child_ids, const double* lengths,
                                       std::size_t rows, InterruptCountdown& work);

}  // namespace dendrokit

#endif
