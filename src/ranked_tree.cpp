/*
 * Numbers the covered slots of a tree index in a pre-order where the child with the largest
 * subtree directly follows its parent, and writes paths between nodes from those ranks. The
 * constructor sizes the subtrees first, because the numbering picks each heavy child by size, and
 * then fills the ids, parents and depths by rank. write_path reads these arrays, climbing
 * parent_rank from both ends to the rank where they meet.
 */
#include "ranked_tree.h"

#include <algorithm>
#include <utility>

namespace dendrokit {

namespace {

template <typename Visit>
void for_each_covered_child(const TreeIndex& index, std::uint32_t slot, Visit visit) {
  index.for_each_child(slot, [&](std::uint32_t child) {
    if (index.jumps.covers(child)) visit(child);
  });
}

}  // namespace

RankedTree::RankedTree(const TreeIndex& index, InterruptCountdown& work) {
  const std::uint32_t root = covered_root(index);
  if (root == none) return;
  const std::size_t slot_count = index.slots.size();

  // Subtree sizes, from any depth-first order read backwards.
  std::vector<std::uint32_t> walk_order;
  std::vector<std::uint32_t> tree_parent(slot_count, none);
  walk_order.push_back(root);
  for (std::size_t position = 0; position < walk_order.size(); ++position) {
    const std::uint32_t slot = walk_order[position];
    for_each_covered_child(index, slot, [&](std::uint32_t child) {
      tree_parent[child] = slot;
      walk_order.push_back(child);
    });
    work.step();
  }
  std::vector<std::uint32_t> subtree_size(slot_count, 0);
  // A child stands after its parent in walk_order, so reading backwards completes its size before
  // that is added to the parent's.
  for (std::size_t position = walk_order.size(); position-- > 0;) {
    const std::uint32_t slot = walk_order[position];
    subtree_size[slot] += 1;
    if (slot != root) subtree_size[tree_parent[slot]] += subtree_size[slot];
  }

  // Depth-first again, the largest child last on the stack so that it is
  // numbered right after its parent.
  rank_of_slot.assign(slot_count, none);
  id_by_rank.resize(walk_order.size());
  parent_rank.resize(walk_order.size());
  std::vector<int> depth_by_rank(walk_order.size());
  std::vector<std::uint32_t> pending{root};
  std::vector<std::uint32_t> light_children;
  std::uint32_t next_rank = 0;
  while (!pending.empty()) {
    const std::uint32_t slot = pending.back();
    pending.pop_back();
    const std::uint32_t rank = next_rank++;
    rank_of_slot[slot] = rank;
    id_by_rank[rank] = index.slots.id_of(slot);
    depth_by_rank[rank] = *index.depth.find(slot);
    parent_rank[rank] = slot == root ? none : rank_of_slot[tree_parent[slot]];
    std::uint32_t heavy = none;
    light_children.clear();
    for_each_covered_child(index, slot, [&](std::uint32_t child) {
      // The comparison is strict, so the first of equal children stays heavy: sizes 2, 5, 5 make
      // the second heavy and the other two light.
      if (heavy == none || subtree_size[child] > subtree_size[heavy]) {
        if (heavy != none) light_children.push_back(heavy);
        heavy = child;
      } else {
        light_children.push_back(child);
      }
    });
    pending.insert(pending.end(), light_children.begin(), light_children.end());
    if (heavy != none) pending.push_back(heavy);
    work.step();
  }
  depths = RangeMinimum(std::move(depth_by_rank));
}

void RankedTree::write_path(std::uint32_t from, std::uint32_t to, std::uint32_t meeting, int* out) const {
  // With `from` at depth 3, `to` at depth 4 and the meeting at depth 1, places 0 and 1 take the
  // climb from `from`, place 2 the meeting, and places 5 down to 3 the climb from `to`, so `out`
  // needs room for 6 ids.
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

}  // namespace dendrokit
