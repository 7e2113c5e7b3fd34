#ifndef DENDROKIT_SUBTREE_WALK_H
#define DENDROKIT_SUBTREE_WALK_H

// The subtree walk shared by the descendant queries, single and batched.
//
// Reads only `children` (find); inserts nothing, so its answers depend on
// the edge rows alone. Order: depth-first from `node`, each id before its
// children, children taken last row first, with no record of ids already
// taken, so an id listed twice is walked twice. `visit` gets every taken id
// that is not above `maxId`; the walk goes on below ids above it. An id
// without a child list (a leaf, or an id no row names) is walked alone.
// Fails: a cycle of child lists under `node`.
#include "errors.h"
#include "interrupts.h"
#include "tree_adjacency.h"
#include "tree_queries.h"

#include <algorithm>

namespace dendrokit {

// Only a cycle, a repeated row or a second parent can make the walk take
// more ids than there are child-list entries, so that is when a cycle is
// looked for, once.
template <typename Visit>
void walk_subtree(const TreeAdjacency& index, int node, int maxId, Visit visit, InterruptCountdown& work) {
  const std::uint32_t start = index.slots.find(node);
  if (start == NodeSlots::none) {
    if (node <= maxId) visit(node);
    return;
  }
  const std::size_t entries = index.children.entry_total();
  // The slots still to be taken, as a stack whose top is a local count: a
  // container keeps its size in memory, where each push and pop would wait
  // for the store of the one before.
  WalkBuffer<std::uint32_t> pending(WalkBuffer<std::uint32_t>::static_capacity, boost::container::default_init);
  std::uint32_t* waiting = pending.data();
  std::size_t waiting_count = 0;
  waiting[waiting_count++] = start;
  std::size_t taken = 0;
  bool cycle_ruled_out = false;
  while (waiting_count > 0) {
    const std::uint32_t current = waiting[--waiting_count];
    const int id = index.slots.id_of(current);
    if (id <= maxId) visit(id);
    const ChildList list = index.children.find(current);
    const std::size_t needed = waiting_count + static_cast<std::size_t>(list.last - list.first);
    if (needed > pending.size()) {
      pending.resize(std::max(2 * pending.size(), needed), boost::container::default_init);
      waiting = pending.data();
    }
    for (const std::uint32_t* child = list.first; child != list.last; ++child) waiting[waiting_count++] = *child;
    work.step();
    if (!cycle_ruled_out && ++taken > entries + 1) {
      const std::uint32_t on_cycle = find_child_cycle(index, start);
      if (on_cycle != NodeSlots::none) stop_subtree_cycle(node, index.slots.id_of(on_cycle));
      cycle_ruled_out = true;
    }
  }
}

}  // namespace dendrokit

#endif
