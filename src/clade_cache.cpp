#include "clade_cache.h"

#include "errors.h"
#include "interrupts.h"
#include "tree_index.h"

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

}  // namespace

const CladeCache& clade_counts(TreeIndex& index, InterruptCountdown& work) {
  CladeCache& cache = index.clade_cache;
  if (!cache.tips_before_rank.empty()) return cache;
  // A tip's subtree is its rank alone.
  const TreeOrder& order = index.order;
  std::vector<std::uint32_t> tips_before(order.rank_count() + 1, 0);
  for (std::uint32_t rank = 0; rank < order.rank_count(); ++rank) {
    const std::uint32_t slot = order.slot_at(rank);
    const bool tip = order.contains(slot) && order.subtree_end(slot) == rank + 1;
    tips_before[rank + 1] = tips_before[rank] + (tip ? 1 : 0);
    work.step();
  }
  cache.tips_before_rank = std::move(tips_before);
  return cache;
}

const CladeCache& clade_path_lengths(TreeIndex& index, const int* child_ids, const double* lengths,
                                     std::size_t rows, InterruptCountdown& work) {
  CladeCache& cache = index.clade_cache;
  if (!cache.jump_lengths.empty()) return cache;
  const std::vector<std::uint32_t> order = covered_top_down(index, work);
  // Each covered slot takes the length of the edge above it (the last row
  // naming it, whose parent is its parent entry); then, parents before
  // children, the sum up to its link's target.
  std::vector<double> above(index.slots.size(), 0.0);
  const std::uint32_t root = order.empty() ? none : order.front();
  for (std::size_t row = 0; row < rows; ++row) {
    const std::uint32_t slot = index.slots.find(child_ids[row]);
    if (!index.jumps.covers(slot) || slot == root) continue;
    if (std::isnan(lengths[row])) stop_missing_edge_length(static_cast<double>(row) + 1, child_ids[row]);
    above[slot] = lengths[row];
    work.step();
  }
  std::vector<LengthSum> jumps(index.slots.size());
  for (const std::uint32_t slot : order) {
    if (slot == root) continue;
    const std::uint32_t parent = index.parent_slot(slot);
    LengthSum& sum = jumps[slot];
    sum.add(above[slot]);
    if (index.jumps.target(slot) != parent) {
      sum.add(jumps[parent]);
      sum.add(jumps[index.jumps.target(parent)]);
    }
    work.step();
  }
  cache.parent_lengths = std::move(above);
  cache.jump_lengths = std::move(jumps);
  return cache;
}

}  // namespace dendrokit
