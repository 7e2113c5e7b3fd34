#include "core/index/ranked_tree.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace dendrokit {

RankedTree::RankedTree(const TreeIndex& index, InterruptCountdown& work) {
  const std::uint32_t root = covered_root(index);
  if (root == none) return;
  const TreeOrder& order = index.order;
  // The heavy child is chosen by the size of its range in the index's order,
  // which the build has computed: for a tree that is the covered subtree.
  // Below a slot reached twice the order leaves slots out; they count as
  // one node, which may choose a lighter child but changes no answer.
  const auto size_of = [&](std::uint32_t slot) {
    return order.contains(slot) ? order.subtree_end(slot) - order.rank(slot) : 1;
  };

  // Depth-first, the largest child last on the stack so that it is numbered
  // right after its parent; each slot waits with its parent's rank.
  struct Pending {
    std::uint32_t slot;
    std::uint32_t parent_rank;
  };
  rank_of_slot.assign(index.slots.size(), none);
  // The cover lies within the ranks of the order.
  id_by_rank.reserve(order.rank_count());
  parent_rank.reserve(order.rank_count());
  LargeVector<int> depth_by_rank;
  depth_by_rank.reserve(order.rank_count());
  std::vector<Pending> pending{Pending{root, none}};
  std::vector<Pending> light_children;
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    const std::uint32_t rank = static_cast<std::uint32_t>(id_by_rank.size());
    rank_of_slot[next.slot] = rank;
    id_by_rank.push_back(index.slots.id_of(next.slot));
    depth_by_rank.push_back(index.depth_at(next.slot));
    parent_rank.push_back(next.parent_rank);
    std::uint32_t heavy = none;
    std::uint32_t heavy_size = 0;
    light_children.clear();
    index.for_each_child(next.slot, [&](std::uint32_t child) {
      if (!index.jumps.covers(child)) return;
      const std::uint32_t size = size_of(child);
      if (heavy == none || size > heavy_size) {
        if (heavy != none) light_children.push_back(Pending{heavy, rank});
        heavy = child;
        heavy_size = size;
      } else {
        light_children.push_back(Pending{child, rank});
      }
    });
    pending.insert(pending.end(), light_children.begin(), light_children.end());
    if (heavy != none) pending.push_back(Pending{heavy, rank});
    work.step();
  }
  id_by_rank.shrink_to_fit();
  parent_rank.shrink_to_fit();
  depths = RangeMinimum(std::move(depth_by_rank));
}

void RankedTree::write_path(std::uint32_t from, std::uint32_t to, std::uint32_t meeting, int* out) const {
  int* from_end = out + (depth_at(from) - depth_at(meeting));
  for (int* place = out; place != from_end; ++place) {
    *place = id_by_rank[from];
    from = parent_rank[from];
  }
  *from_end = id_by_rank[meeting];
  for (int* place = from_end + (depth_at(to) - depth_at(meeting)); place != from_end; --place) {
    *place = id_by_rank[to];
    to = parent_rank[to];
  }
}

const RankedTree* ranked_tree_for(TreeIndex& index, std::size_t queries, InterruptCountdown& work) {
  if (!index.ranked_tree && queries * 256 >= index.slots.size()) {
    index.ranked_tree = std::make_shared<const RankedTree>(index, work);
  }
  return index.ranked_tree.get();
}

}  // namespace dendrokit
