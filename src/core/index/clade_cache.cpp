#include "core/index/clade_cache.h"

#include "core/common/interrupts.h"
#include "core/index/ranked_tree.h"
#include "core/index/tree_index.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace dendrokit {

namespace {

// The covered slots, each after its parent: sorted by depth, since a
// covered slot's parent is covered and one level up. Sorting, rather than a
// walk over the child lists, takes each slot once whatever the rows repeat.
std::vector<std::uint32_t> covered_top_down(const TreeIndex& index, InterruptCountdown& work) {
  const std::uint32_t slots = static_cast<std::uint32_t>(index.slots.size());
  std::vector<std::size_t> starts;
  for (std::uint32_t slot = 0; slot < slots; ++slot) {
    if (!index.jumps.covers(slot)) continue;
    const std::size_t depth = static_cast<std::size_t>(index.depth_at(slot));
    if (starts.size() <= depth + 1) starts.resize(depth + 2, 0);
    ++starts[depth + 1];
  }
  for (std::size_t depth = 1; depth < starts.size(); ++depth) starts[depth] += starts[depth - 1];
  std::vector<std::uint32_t> order(starts.empty() ? 0 : starts.back());
  for (std::uint32_t slot = 0; slot < slots; ++slot) {
    if (index.jumps.covers(slot)) order[starts[index.depth_at(slot)]++] = slot;
    work.step();
  }
  return order;
}

// Whether the index is a tree whose ids are exactly 1 to its node count,
// with its tips first and its root right after them: its tips then number
// 1 to n (n of them, none above n), and the root and other nodes the rest.
bool has_ape_numbering(const TreeIndex& index, std::uint32_t tips) {
  const TreeOrder& order = index.order;
  const std::size_t nodes = order.rank_count();
  if (!index.is_tree || !order.dense_ids() || index.slots.dense_start() != 1 || nodes == 0 ||
      index.slots.dense_size() != nodes || index.slots.id_of(order.slot_at(0)) != static_cast<int>(tips) + 1) {
    return false;
  }
  for (std::uint32_t rank = 0; rank < nodes; ++rank) {
    const std::uint32_t slot = order.slot_at(rank);
    if (order.end_at(rank) == rank + 1 && index.slots.id_of(slot) > static_cast<int>(tips)) return false;
  }
  return true;
}

void climb_adding(const TreeIndex& index, const std::vector<double>& parent_lengths, std::uint32_t slot,
                  std::uint32_t meeting, ExactSum& sum) {
  for (; slot != meeting; slot = index.parent_slot(slot)) sum.add(parent_lengths[slot]);
}

}  // namespace

const CladeCache& clade_numbering(TreeIndex& index, InterruptCountdown& work) {
  CladeCache& cache = index.clade_cache;
  if (cache.numbering_known) return cache;
  const TreeOrder& order = index.order;
  std::uint32_t tips = 0;
  for (std::uint32_t rank = 0; rank < order.rank_count(); ++rank) {
    if (order.end_at(rank) == rank + 1 && (index.is_tree || order.contains(order.slot_at(rank)))) ++tips;
  }
  work.add(order.rank_count());
  cache.tree_tips = tips;
  cache.ape_numbered = has_ape_numbering(index, tips);
  cache.numbering_known = true;
  return cache;
}

const CladeCache& clade_counts(TreeIndex& index, InterruptCountdown& work) {
  CladeCache& cache = index.clade_cache;
  if (!cache.tips_before_rank.empty()) return cache;
  // A tip's subtree is its rank alone.
  const TreeOrder& order = index.order;
  std::vector<std::uint32_t> tips_before(order.rank_count() + 1, 0);
  for (std::uint32_t rank = 0; rank < order.rank_count(); ++rank) {
    // A tree has every slot in the order; otherwise a slot may be left out.
    const bool tip = order.end_at(rank) == rank + 1 && (index.is_tree || order.contains(order.slot_at(rank)));
    tips_before[rank + 1] = tips_before[rank] + (tip ? 1 : 0);
    work.step();
  }
  if (!cache.numbering_known) {
    cache.tree_tips = tips_before.back();
    cache.ape_numbered = has_ape_numbering(index, tips_before.back());
    cache.numbering_known = true;
  }
  cache.tips_before_rank = std::move(tips_before);
  return cache;
}

const CladeCache& clade_edge_lengths(TreeIndex& index, const int* child_ids, const double* lengths,
                                     std::size_t rows, InterruptCountdown& work) {
  CladeCache& cache = index.clade_cache;
  if (!cache.parent_lengths.empty() || index.slots.size() == 0) return cache;
  // Each covered slot takes the length of the edge above it (the last row
  // naming it, whose parent is its parent entry).
  std::vector<double> above(index.slots.size(), 0.0);
  const std::uint32_t root = index.is_tree ? index.order.slot_at(0) : covered_root(index);
  double absolute_total = 0;
  for (std::size_t row = 0; row < rows; ++row) {
    const std::uint32_t slot = index.slots.find(child_ids[row]);
    if (!index.jumps.covers(slot) || slot == root) continue;
    above[slot] = lengths[row];
    // A missing length makes the root distances below it NaN, which prove
    // no sum, so it is left out of the bound of the others.
    if (!std::isnan(lengths[row])) absolute_total += std::fabs(lengths[row]);
    work.step();
  }
  cache.absolute_length_total = absolute_total;
  cache.parent_lengths = std::move(above);
  return cache;
}

bool climbs_outgrow_distances(TreeIndex& index, std::size_t edges) {
  CladeCache& cache = index.clade_cache;
  if (!cache.root_distances.empty()) return false;
  if ((cache.climbed_edges + edges) * 4 >= index.slots.size()) return true;
  cache.climbed_edges += edges;
  return false;
}

const CladeCache& clade_path_lengths(TreeIndex& index, const int* child_ids, const double* lengths,
                                     std::size_t rows, InterruptCountdown& work) {
  CladeCache& cache = index.clade_cache;
  if (!cache.root_distances.empty()) return cache;
  clade_edge_lengths(index, child_ids, lengths, rows, work);
  // A tree walks its order; other indexes take their covered slots sorted
  // by depth; either way parents come before children.
  const std::vector<std::uint32_t> order = index.is_tree ? std::vector<std::uint32_t>() : covered_top_down(index, work);
  const std::vector<double>& above = cache.parent_lengths;
  const std::uint32_t root = index.is_tree ? index.order.slot_at(0) : order.empty() ? none : order.front();
  const double absolute_total = cache.absolute_length_total;
  LargeVector<PairedDouble> distances(index.slots.size());
  int height = 0;
  if (index.is_tree) {
    // Every slot is in the order, parents before children: the distances
    // along the walk's current path stay on a stack, with where each
    // node's range ends, so that no parent entry need be looked up.
    struct Open {
      std::uint32_t end;
      PairedDouble distance;
    };
    std::vector<Open> path;
    const TreeOrder& ranks = index.order;
    for (std::uint32_t rank = 0; rank < ranks.rank_count(); ++rank) {
      while (!path.empty() && path.back().end <= rank) path.pop_back();
      const std::uint32_t slot = ranks.slot_at(rank);
      if (!path.empty()) distances[slot] = add_paired(path.back().distance, PairedDouble{above[slot], 0});
      height = std::max(height, static_cast<int>(path.size()));
      path.push_back(Open{ranks.end_at(rank), distances[slot]});
      work.step();
    }
  } else {
    for (const std::uint32_t slot : order) {
      if (slot == root) continue;
      distances[slot] = add_paired(distances[index.parent_slot(slot)], PairedDouble{above[slot], 0});
      height = std::max(height, index.depth_at(slot));
      work.step();
    }
  }
  // The bound of path_length. With T the sum of the absolute lengths of the
  // tree (so that every root distance and every high part is at most
  // T(1 + 2u)) and H its height: each root distance is within 3.01u²T per
  // edge above it of the exact one (add_paired of a distance and a length),
  // so the four that path_length reads (the meeting slot's twice) are
  // within 12.04u²TH together; its three additions add 6.01u²T, 6.01u²T and
  // 12.01u²T (their highs being at most T, T, 2T). 32H + 64, more than twice
  // 12.04H + 24.03, leaves room for the rounding of T itself (a relative
  // 2^-22 at most for any tree R can hold); the second term counts 2^-1074
  // for every addition, where low parts fall among the subnormals.
  const double additions = 4.0 * height + 3;
  cache.distance_error = absolute_total * (32.0 * height + 64) * 0x1p-106 + additions * 0x1p-1074;
  cache.root_distances = std::move(distances);
  return cache;
}

double path_length(const TreeIndex& index, const CladeCache& cache, std::uint32_t slot1, std::uint32_t slot2,
                   std::uint32_t meeting) {
  const PairedDouble total =
      paired_path_length(cache.root_distances[slot1], cache.root_distances[slot2], cache.root_distances[meeting]);
  if (proves_rounding(total, cache.distance_error)) return total.high;
  return path_length_by_edges(index, cache, slot1, slot2, meeting);
}

double path_length_by_edges(const TreeIndex& index, const CladeCache& cache, std::uint32_t slot1,
                            std::uint32_t slot2, std::uint32_t meeting) {
  ExactSum sum;
  climb_adding(index, cache.parent_lengths, slot1, meeting, sum);
  climb_adding(index, cache.parent_lengths, slot2, meeting, sum);
  return sum.rounded();
}

const CladeCache& clade_ranked_distances(TreeIndex& index, const RankedTree& ranked, InterruptCountdown& work) {
  CladeCache& cache = index.clade_cache;
  if (!cache.ranked_distances.empty()) return cache;
  LargeVector<RankedDistances> distances(ranked.rank_count());
  for (std::uint32_t rank = 0; rank < distances.size(); ++rank) {
    const std::uint32_t parent = ranked.parent_at(rank);
    distances[rank].node = cache.root_distances[index.slots.find(ranked.id_at(rank))];
    if (parent != none) distances[rank].parent = distances[parent].node;
    work.step();
  }
  cache.ranked_distances = std::move(distances);
  return cache;
}

double root_path_length(const TreeIndex& index, const CladeCache& cache, std::uint32_t root, std::uint32_t slot) {
  const PairedDouble& distance = cache.root_distances[slot];
  if (proves_rounding(distance, cache.distance_error)) return distance.high;
  ExactSum sum;
  climb_adding(index, cache.parent_lengths, slot, root, sum);
  return sum.rounded();
}

}  // namespace dendrokit
