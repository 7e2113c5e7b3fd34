#ifndef DENDROKIT_SUBTREE_WALK_H
#define DENDROKIT_SUBTREE_WALK_H

// The subtree walks of the descendant queries, single and batched.
//
// Read only `children` and the order (find); insert nothing, so their
// answers depend on the edge rows alone. The walk: depth-first from `node`,
// each id before its children, children taken last row first, with no
// record of ids already taken, so an id listed twice is walked twice. The
// descendant query lists every taken id that is not above `maxId`, the tips
// query those of them without children; the non-descendant query needs only
// the set of ids taken.
// Fast paths: the walk from a slot of the order is its range of ranks,
// copied instead of walked; a walk from elsewhere copies the ranges of the
// ordered slots it meets. The set of ids taken is found visiting each slot
// once, however many paths lead to it.
// Fails: a cycle of child lists under `node` (both queries); a walk that
// would take more ids than subtree_walk_limit allows (descendants only, as
// the set of ids does not grow with the paths). The descendant walk looks
// for both, in this order, once it has taken more ids than there are
// child-list entries, which only repeats or a cycle allow.
#include "core/common/errors.h"
#include "core/common/interrupts.h"
#include "core/index/reachable_walk.h"
#include "core/index/tree_index.h"
#include "core/queries/walk_buffer.h"

#include <algorithm>

namespace dendrokit {

// The most ids one walk may take, for an index with `entries` child-list
// entries. The walk of a tree takes at most one id per entry, plus the
// start; each id reached again adds its subtree once more. Repeats nested
// along a path multiply instead: 40 levels of a chain given twice make 2^41
// ids, a ladder of 40 levels (each node the child of both nodes above it)
// about 2.7e8. Allowing 64 ids per entry keeps the answers of inputs with a
// few repeats, even of whole large subtrees; the floor of 2^24 ids (64 MB of
// result) keeps those of small inputs that repeat a lot, and costs well
// under a second. Beyond that the walk is refused before it grows, so its
// memory stays linear in the rows; and never beyond the length of an R
// vector that is not a long vector.
inline double subtree_walk_limit(std::size_t entries) {
  const double per_entries = 64.0 * (static_cast<double>(entries) + 1);
  return std::min(2147483647.0, std::max(16777216.0, per_entries));
}

// Calls `take(id)` for the ids of ranks [first, last) of the order, in rank
// order.
template <typename Take>
void for_ranked_ids(const TreeIndex& index, std::uint32_t first, std::uint32_t last, Take take) {
  const std::uint32_t* slots = index.order.ranked_slots();
  if (index.order.dense_ids()) {
    const std::uint32_t start = static_cast<std::uint32_t>(index.slots.dense_start());
    for (std::uint32_t rank = first; rank < last; ++rank) take(static_cast<int>(start + slots[rank]));
  } else {
    for (std::uint32_t rank = first; rank < last; ++rank) take(index.slots.id_of(slots[rank]));
  }
}

// Calls `take(id)` for the ids of ranks [first, last) that have no children,
// in rank order. Inside the range of an ordered slot every rank is an
// ordered slot, and a slot's own range holds only itself exactly when it has
// no children.
template <typename Take>
void for_ranked_tips(const TreeIndex& index, std::uint32_t first, std::uint32_t last, Take take) {
  const TreeOrder& order = index.order;
  for (std::uint32_t rank = first; rank < last; ++rank) {
    if (order.end_at(rank) == rank + 1) take(index.slots.id_of(order.slot_at(rank)));
  }
}

// Stops a walk from `start` (the slot of `node`) that has taken more ids
// than there are child-list entries, if it has a cycle or would take more
// ids than subtree_walk_limit allows. Counts the ids per slot, each slot visited
// once: a slot's walk takes itself and, for each entry of its child list,
// the walk of that child; a double grows past the limit without wrapping.
inline void check_subtree_walk(const TreeIndex& index, int node, std::uint32_t start, InterruptCountdown& work) {
  const TreeOrder& order = index.order;
  std::vector<double> walk_size(index.slots.size(), 0.0);
  const auto size_of = [&](std::uint32_t slot) {
    return order.contains(slot) ? static_cast<double>(order.subtree_end(slot) - order.rank(slot)) : walk_size[slot];
  };
  std::uint32_t reached_twice = none;
  const std::uint32_t on_cycle = visit_reachable_once(
      index, start, [&](std::uint32_t slot) { return order.contains(slot); },
      [&](std::uint32_t slot) {
        if (order.contains(slot)) return;
        double size = 1;
        index.for_each_child(slot, [&](std::uint32_t child) { size += size_of(child); });
        walk_size[slot] = size;
      },
      [&](std::uint32_t slot) {
        if (reached_twice == none) reached_twice = slot;
      },
      work);
  if (on_cycle != none) stop_subtree_cycle(node, index.slots.id_of(on_cycle));
  const double size = size_of(start);
  const double limit = subtree_walk_limit(index.children.entry_total());
  if (size > limit) stop_subtree_too_large(node, size, limit, index.slots.id_of(reached_twice));
}

// The pre-order walk from `node`, for start nodes outside the order. `take(id)` gets
// every taken id not above `maxId`, `take_ranks(first, last)` the ranks of
// an ordered slot's whole walk (to be filtered by the caller).
template <typename Take, typename TakeRanks>
void walk_subtree(const TreeIndex& index, int node, int maxId, Take take, TakeRanks take_ranks,
                  InterruptCountdown& work) {
  const std::uint32_t start = index.slots.find(node);
  if (start == none) {
    if (node <= maxId) take(node);
    return;
  }
  const TreeOrder& order = index.order;
  const std::size_t entries = index.children.entry_total();
  // The slots still to be taken, as a stack whose top is a local count: a
  // container keeps its size in memory, where each push and pop would wait
  // for the store of the one before.
  WalkBuffer<std::uint32_t> pending(WalkBuffer<std::uint32_t>::static_capacity, boost::container::default_init);
  std::uint32_t* waiting = pending.data();
  std::size_t waiting_count = 0;
  waiting[waiting_count++] = start;
  std::size_t taken = 0;
  bool checked = false;
  while (waiting_count > 0) {
    const std::uint32_t current = waiting[--waiting_count];
    if (order.contains(current)) {
      const std::uint32_t first = order.rank(current);
      const std::uint32_t last = order.subtree_end(current);
      take_ranks(first, last);
      taken += last - first;
      work.add(last - first);
    } else {
      const int id = index.slots.id_of(current);
      if (id <= maxId) take(id);
      index.for_each_child(current, [&](std::uint32_t child) {
        if (waiting_count == pending.size()) {
          pending.resize(2 * pending.size(), boost::container::default_init);
          waiting = pending.data();
        }
        waiting[waiting_count++] = child;
      });
      ++taken;
      work.step();
    }
    if (!checked && taken > entries + 1) {
      check_subtree_walk(index, node, start, work);
      checked = true;
    }
  }
}

// Calls `take(id)` once for each id that the walk from `node` takes (its
// repeats make no difference to the set), in no particular order.
template <typename Take>
void take_subtree_once(const TreeIndex& index, int node, Take take, InterruptCountdown& work) {
  const std::uint32_t start = index.slots.find(node);
  if (start == none) {
    take(node);
    return;
  }
  const TreeOrder& order = index.order;
  const auto take_slot = [&](std::uint32_t slot) {
    if (order.contains(slot)) {
      for_ranked_ids(index, order.rank(slot), order.subtree_end(slot), take);
      work.add(order.subtree_end(slot) - order.rank(slot));
    } else {
      take(index.slots.id_of(slot));
    }
  };
  if (order.contains(start)) {
    take_slot(start);
    return;
  }
  const std::uint32_t on_cycle = visit_reachable_once(
      index, start, [&](std::uint32_t slot) { return order.contains(slot); }, take_slot, [](std::uint32_t) {}, work);
  if (on_cycle != none) stop_subtree_cycle(node, index.slots.id_of(on_cycle));
}

}  // namespace dendrokit

#endif
