#include "clade_cache.h"

#include "errors.h"
#include "interrupts.h"
#include "tree_adjacency.h"

#include <cmath>
#include <utility>

namespace dendrokit {

namespace {

// The covered slots, each before its children (breadth-first from the root,
// the list itself serving as the queue). Empty when the index is not
// linked. The root is the only covered slot that links to itself.
std::vector<std::uint32_t> covered_top_down(const TreeAdjacency& index, InterruptCountdown& work) {
  std::vector<std::uint32_t> order;
  if (!index.jumps.linked()) return order;
  const std::uint32_t slots = static_cast<std::uint32_t>(index.slots.size());
  std::uint32_t root = NodeSlots::none;
  for (std::uint32_t slot = 0; slot < slots && root == NodeSlots::none; ++slot) {
    if (index.jumps.covers(slot) && index.jumps.target(slot) == slot) root = slot;
  }
  if (root == NodeSlots::none) return order;
  order.reserve(index.children.entry_total() + 1);
  order.push_back(root);
  for (std::size_t position = 0; position < order.size(); ++position) {
    const ChildList list = index.children.find(order[position]);
    order.insert(order.end(), list.first, list.last);
    work.step();
  }
  return order;
}

}  // namespace

const CladeCache& clade_counts(TreeAdjacency& index, InterruptCountdown& work) {
  CladeCache& cache = index.clade_cache;
  if (!cache.node_counts.empty()) return cache;
  const std::vector<std::uint32_t> order = covered_top_down(index, work);
  std::vector<std::uint32_t> tips(index.slots.size(), 0);
  std::vector<std::uint32_t> nodes(index.slots.size(), 0);
  // Children come after their parent in the order, so walking it backwards
  // finds every child's totals complete.
  for (auto slot = order.rbegin(); slot != order.rend(); ++slot) {
    const ChildList list = index.children.find(*slot);
    std::uint32_t tip_total = list.first == list.last ? 1 : 0;
    std::uint32_t node_total = 1;
    for (const std::uint32_t* child = list.first; child != list.last; ++child) {
      tip_total += tips[*child];
      node_total += nodes[*child];
    }
    tips[*slot] = tip_total;
    nodes[*slot] = node_total;
    work.step();
  }
  cache.tip_counts = std::move(tips);
  cache.node_counts = std::move(nodes);
  return cache;
}

const CladeCache& clade_root_distances(TreeAdjacency& index, const int* child_ids, const double* lengths,
                                       std::size_t rows, InterruptCountdown& work) {
  CladeCache& cache = index.clade_cache;
  if (!cache.root_distances.empty()) return cache;
  const std::vector<std::uint32_t> order = covered_top_down(index, work);
  // Each covered slot first takes the length of the edge above it, then,
  // parents before children, adds its parent's distance.
  std::vector<double> distances(index.slots.size(), 0.0);
  const std::uint32_t root = order.empty() ? NodeSlots::none : order.front();
  for (std::size_t row = 0; row < rows; ++row) {
    const std::uint32_t slot = index.slots.find(child_ids[row]);
    if (!index.jumps.covers(slot) || slot == root) continue;
    if (std::isnan(lengths[row])) stop_missing_edge_length(static_cast<double>(row) + 1, child_ids[row]);
    distances[slot] = lengths[row];
    work.step();
  }
  for (const std::uint32_t slot : order) {
    const ChildList list = index.children.find(slot);
    for (const std::uint32_t* child = list.first; child != list.last; ++child) distances[*child] += distances[slot];
    work.step();
  }
  cache.root_distances = std::move(distances);
  return cache;
}

}  // namespace dendrokit
