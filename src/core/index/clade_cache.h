#ifndef DENDROKIT_CLADE_CACHE_H
#define DENDROKIT_CLADE_CACHE_H

// Totals kept with the index and computed by the first query that asks for
// them, in one pass (O(nodes) time, 4 or 24 bytes per node): tip counts over
// the index's order, whose slots head proper subtrees (a contiguous range of
// ranks each), and the edge lengths of the covered slots, whose parent
// entries lead to the root, with their distances from the root. Once
// computed, the totals stay true for the life of the index: child lists
// never change after the build, and the common-ancestor query inserts
// entries only for ids outside the order and the cover (and a parent for
// the root, which no total reads).
#include "core/index/exact_sums.h"
#include "core/common/huge_pages.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dendrokit {

struct TreeIndex;
class InterruptCountdown;
class RankedTree;

// The root distance of a rank of the ranked tree (ranked_tree.h) and that
// of its parent (0 for the root), side by side.
struct RankedDistances {
  PairedDouble node;
  PairedDouble parent;
};

struct CladeCache {
  // The number of tips among the ranks before each rank, and in all; empty
  // until computed. The tips of a slot in the order are those of its ranks.
  std::vector<std::uint32_t> tips_before_rank;
  // The number of tips of the tree, and whether the index is a tree
  // numbered as ape numbers one, its tips 1 to n, its root n + 1 and its
  // other nodes after it; from one pass over the order without the counts
  // (clade_numbering), or with them.
  bool numbering_known = false;
  std::uint32_t tree_tips = 0;
  bool ape_numbered = false;
  // For each covered slot, when the tree has lengths: the length of the
  // edge above it (0 for the root), and the sum of their absolute values.
  // Empty until computed.
  std::vector<double> parent_lengths;
  double absolute_length_total = 0;
  // The edges that cuts have climbed one by one while the root distances
  // below were not computed; past a quarter of the slots, the next cut
  // computes them (clade_climb_or_distances).
  std::size_t climbed_edges = 0;
  // For each covered slot, its distance from the root as a paired double.
  // Empty until computed.
  LargeVector<PairedDouble> root_distances;
  // The same distances by rank of the ranked tree, made for the first
  // large batch of distances; empty until then. A pair then reads its two
  // ends' and, at a child of their common ancestor, that ancestor's, in
  // three loads.
  LargeVector<RankedDistances> ranked_distances;
  // A bound on how far the paired distance of a path computed from three
  // root distances (path_length) can be from the exact sum of its lengths.
  double distance_error = 0;
};

// The cache with its tip counts: a tip is a slot without children.
const CladeCache& clade_counts(TreeIndex& index, InterruptCountdown& work);

// The cache with the tree's tip count and whether it is numbered as ape
// numbers a tree, without the counts of each subtree (a pass that reads the
// order and writes nothing).
const CladeCache& clade_numbering(TreeIndex& index, InterruptCountdown& work);

// The cache with the length of the edge above each covered slot only, as
// clade_path_lengths below reads them, with the same arguments and errors.
const CladeCache& clade_edge_lengths(TreeIndex& index, const int* child_ids, const double* lengths,
                                     std::size_t rows, InterruptCountdown& work);

// Whether a cut that would climb `edges` more edges one by one should
// rather compute the root distances now: when they are not there yet and
// the cut's climbs and the earlier ones reach a quarter of the slots, so
// that climbs never cost much more than the one pass that computes them.
// Counts the edges when it answers false.
bool climbs_outgrow_distances(TreeIndex& index, std::size_t edges);

// The cache with its edge lengths, from the edge rows the index was built
// from: `child_ids` is their child column and `lengths` holds one length per
// row. The length of a row goes to its child; rows whose child is outside
// the cover, and the root's own row if it has one, are not read. A missing
// length (NA or NaN) is kept as it is: the root distances below it are NaN,
// and the sums that path_length gives across it missing.
const CladeCache& clade_path_lengths(TreeIndex& index, const int* child_ids, const double* lengths,
                                     std::size_t rows, InterruptCountdown& work);

// The cache with its root distances by rank of `ranked`, from a cache with
// lengths.
const CladeCache& clade_ranked_distances(TreeIndex& index, const RankedTree& ranked, InterruptCountdown& work);

// The sum of the lengths on the path between two covered slots that meet at
// `meeting`, from a cache with lengths: the exact sum rounded once to the
// nearest double (ties to even), as long as the absolute values of the
// lengths on the path add up to less than 2^1022; an infinite length on the
// path makes it infinite (or NaN, with infinities of both signs), a missing
// one makes it R's NA if one on the path is NA and NaN otherwise (ExactSum),
// and no length off the path plays a part. The three root distances give it
// in a few operations whenever their error bound proves the rounding;
// otherwise (cancellation, a tie, a missing length on the path or above
// it, an infinite one anywhere in the tree) the lengths of the path are
// added exactly, one edge at a time.
double path_length(const TreeIndex& index, const CladeCache& cache, std::uint32_t slot1, std::uint32_t slot2,
                   std::uint32_t meeting);

// The paired sum of the path whose ends' root distances are `end1` and
// `end2`, and their meeting node's `meeting`; its error is within the
// cache's bound.
inline PairedDouble paired_path_length(const PairedDouble& end1, const PairedDouble& end2,
                                       const PairedDouble& meeting) {
  const PairedDouble above = negated(meeting);
  return add_paired(add_paired(end1, above), add_paired(end2, above));
}

// The path's exact sum, edge by edge: path_length's way when the paired
// sum proves nothing.
double path_length_by_edges(const TreeIndex& index, const CladeCache& cache, std::uint32_t slot1,
                            std::uint32_t slot2, std::uint32_t meeting);

// The same for the path from the root (`root`, its slot) down to `slot`,
// whose root distance is the paired sum itself.
double root_path_length(const TreeIndex& index, const CladeCache& cache, std::uint32_t root, std::uint32_t slot);

}  // namespace dendrokit

#endif
