#include "core/index/tree_build.h"

#include "core/common/errors.h"
#include "core/index/reachable_walk.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace dendrokit {

namespace {

// Ids whose span is at most about twice the row count are stored by offset:
// a dense slot then costs no more than a hashed node.
bool fits_dense_range(long long span, std::size_t rows) {
  return span <= 2 * static_cast<long long>(rows) + 64;
}

// Also marks, in `second_parents` (left empty when there is none), each slot
// whose id is the child of more than one row.
std::unique_ptr<TreeIndex> fill_columns_from_rows(const int* parents, const int* children, std::size_t rows, int root,
                                                  std::vector<bool>& second_parents, InterruptCountdown& work) {
  std::unique_ptr<TreeIndex> index(new TreeIndex());

  long long span = 0;
  int lowest = 0;
  if (rows > 0) {
    const auto parent_range = std::minmax_element(parents, parents + rows);
    const auto child_range = std::minmax_element(children, children + rows);
    lowest = std::min(*parent_range.first, *child_range.first);
    const int highest = std::max(*parent_range.second, *child_range.second);
    span = static_cast<long long>(highest) - lowest + 1;
  }

  NodeSlots& slots = index->slots;
  std::vector<std::uint32_t> parent_slots, child_slots;
  if (rows > 0 && fits_dense_range(span, rows)) {
    slots.set_dense_range(lowest, static_cast<std::uint32_t>(span));
  } else {
    parent_slots.resize(rows);
    child_slots.resize(rows);
    slots.reserve_hashed(rows + 1);
    for (std::size_t row = 0; row < rows; ++row) {
      parent_slots[row] = slots.find_or_add(parents[row]);
      child_slots[row] = slots.find_or_add(children[row]);
    }
    work.add(rows);
  }
  slots.find_or_add(root);
  index->parent.resize(slots.size());
  index->depth.resize(slots.size());

  // Ids in the dense range need no table: their slot is an offset.
  const std::uint32_t start = static_cast<std::uint32_t>(lowest);
  const bool dense = parent_slots.empty();
  const auto parent_slot_of_row = [&](std::size_t row) {
    return dense ? static_cast<std::uint32_t>(parents[row]) - start : parent_slots[row];
  };
  const auto child_slot_of_row = [&](std::size_t row) {
    return dense ? static_cast<std::uint32_t>(children[row]) - start : child_slots[row];
  };
  // Row passes are checked for interrupts between, not within, as each is
  // one sweep over memory that the edge matrix already fills.
  for (std::size_t row = 0; row < rows; ++row) {
    const std::uint32_t child = child_slot_of_row(row);
    if (index->parent.set_new(child, parents[row])) continue;
    if (second_parents.empty()) second_parents.resize(slots.size(), false);
    second_parents[child] = true;
  }
  work.add(rows);
  index->children.fill(slots.size(), rows, parent_slot_of_row, child_slot_of_row);
  work.add(rows);
  return index;
}

// One step of the depth-first walk from the root: a slot, and the end of
// the children it has yet to take, which it takes from the last row back to
// the first.
struct RootWalkStep {
  std::uint32_t slot;
  const std::uint32_t* first_child;
  const std::uint32_t* children_end;
};

// The pre-order walk from the root, entering each reached slot once: it
// numbers the slots, gives each its depth (edges on the path it was entered
// by) and, below covered parents, its jump link. Returns whether some slot
// was reached again, through a repeated row or a second parent; only then
// can a depth of the breadth-first pass differ from the one given here.
bool number_depth_first(TreeIndex& index, std::uint32_t root_slot, int root, std::size_t rows,
                    InterruptCountdown& work) {
  TreeOrder& order = index.order;
  order.reset(index.slots.size(), rows + 1);
  index.jumps.reset(index.slots.size());
  index.jumps.link_root(root_slot);
  std::vector<RootWalkStep> path;
  const auto enter = [&](std::uint32_t slot, std::uint32_t parent) {
    const int depth = static_cast<int>(path.size());
    order.enter(slot);
    index.depth.set(slot, depth);
    // The child of a covered parent is covered when that parent is also
    // its parent entry; a slot reached again is taken out of the jumps later.
    if (parent != none && index.jumps.covers(parent) &&
        *index.parent.find(slot) == index.slots.id_of(parent)) {
      index.jumps.link_child(slot, parent, depth);
    }
    const ChildList list = index.children.find(slot);
    // Every child is entered or checked soon; asking for their entries now
    // overlaps the cache misses of a whole child list instead of waiting
    // for each in turn.
    for (const std::uint32_t* child = list.first; child != list.last; ++child) {
      order.prefetch(*child);
      index.children.prefetch(*child);
      index.depth.prefetch(*child);
      index.parent.prefetch(*child);
    }
    path.push_back(RootWalkStep{slot, list.first, list.last});
  };
  bool reached_again = false;
  enter(root_slot, none);
  while (!path.empty()) {
    RootWalkStep& step = path.back();
    if (step.children_end == step.first_child) {
      order.close(step.slot);
      path.pop_back();
      continue;
    }
    const std::uint32_t child = *--step.children_end;
    work.step();
    if (!order.entered(child)) {
      enter(child, step.slot);
    } else {
      reached_again = true;
      // Reached while its own subtree is still being walked: a cycle, named
      // as the cycle search names it.
      if (order.open(child)) stop_edge_cycle(index.slots.id_of(find_child_cycle(index, root_slot, work)), root);
    }
  }
  return reached_again;
}

// The same numbering as number_depth_first, for an index in which no id is the
// child of two rows and the root is the child of none: the walk from the
// root can then reach no slot twice, so it needs no record of slots entered.
// A depth-first walk waits at each slot for the child list of the one
// before, a cache miss per step where the ids are scattered. Here the slots
// are taken breadth-first instead, from a queue that shows the lists to be
// read well ahead of time; subtree sizes then come bottom-up and ranks
// top-down, both over the queue in order, and the results go to their slots
// last.
void number_tree_breadth_first(TreeIndex& index, std::uint32_t root_slot, InterruptCountdown& work) {
  const ChildLists& children = index.children;
  index.jumps.reset(index.slots.size());
  // The slots breadth-first; the children of queue[place] are at places
  // [first_child[place], first_child[place + 1]), last row first as the walk
  // takes them. Each level is then in rank order, so that the ranks written
  // place by place run through memory in a few ascending streams.
  std::vector<std::uint32_t> queue{root_slot};
  queue.reserve(children.entry_total() + 1);
  std::vector<std::uint32_t> first_child;
  first_child.reserve(children.entry_total() + 2);
  constexpr std::size_t list_ahead = 8;
  constexpr std::size_t start_ahead = 2 * list_ahead;
  for (std::size_t place = 0; place < queue.size(); ++place) {
    if (place + start_ahead < queue.size()) children.prefetch(queue[place + start_ahead]);
    if (place + list_ahead < queue.size()) children.prefetch_list(queue[place + list_ahead]);
    first_child.push_back(static_cast<std::uint32_t>(queue.size()));
    const ChildList list = children.find(queue[place]);
    for (const std::uint32_t* child = list.last; child != list.first;) queue.push_back(*--child);
  }
  const std::size_t count = queue.size();
  first_child.push_back(static_cast<std::uint32_t>(count));
  work.add(count);

  std::vector<std::uint32_t> walk_size(count, 1);
  for (std::size_t place = count; place-- > 0;) {
    for (std::uint32_t child = first_child[place]; child < first_child[place + 1]; ++child) {
      walk_size[place] += walk_size[child];
    }
  }
  // The jump target of each place is a place too, turned into a slot when
  // stored.
  std::vector<std::uint32_t> rank(count), target(count);
  std::vector<int> depth(count);
  rank[0] = 0;
  target[0] = 0;
  depth[0] = 0;
  AncestorJumps& jumps = index.jumps;
  for (std::size_t place = 0; place < count; ++place) {
    std::uint32_t next_rank = rank[place] + 1;
    const int child_depth = depth[place] + 1;
    if (first_child[place] == first_child[place + 1]) continue;
    jumps.know_depth(child_depth);
    const bool to_parent = jumps.target_depth(child_depth) == child_depth - 1;
    const std::uint32_t child_target = to_parent ? static_cast<std::uint32_t>(place) : target[target[place]];
    for (std::uint32_t child = first_child[place]; child < first_child[place + 1]; ++child) {
      rank[child] = next_rank;
      next_rank += walk_size[child];
      depth[child] = child_depth;
      target[child] = child_target;
    }
  }
  work.add(count);

  TreeOrder& order = index.order;
  order.reset(index.slots.size(), count);
  order.reserve_places(count);
  for (std::size_t place = 0; place < count; ++place) {
    const std::uint32_t slot = queue[place];
    order.place(slot, rank[place], rank[place] + walk_size[place]);
    index.depth.add_new(slot, depth[place]);
    jumps.link_to(slot, queue[target[place]]);
  }
  work.add(count);
}

// Below a slot reached more than once, the first-arrival numbering of
// number_depth_first holds neither the depths nor the pre-order walk. The
// depth of a slot is the one the breadth-first pass leaves: it assigns a
// child its depth each time it takes a parent path from its queue, in order
// of length, so the depth that stays is the length of the longest path from
// the root, which Kahn's order computes in one visit per slot. A slot reached
// once below a slot reached once has a single path, so its first-arrival
// depth stands, and so do the jump links of such slots; every other slot
// loses its link and its place in the order.
// A slot with a second parent row counts as reached again even when the root
// does not reach that row, so that whether an id is answered for never
// depends on the order of the rows.
void settle_repeated_arrivals(TreeIndex& index, std::uint32_t root_slot, const std::vector<bool>& second_parents,
                              InterruptCountdown& work) {
  TreeOrder& order = index.order;
  const std::size_t ranks = order.rank_count();
  std::vector<std::uint32_t> arrivals(index.slots.size(), 0);
  for (std::size_t rank = 0; rank < ranks; ++rank) {
    const ChildList list = index.children.find(order.slot_at(static_cast<std::uint32_t>(rank)));
    for (const std::uint32_t* child = list.first; child != list.last; ++child) ++arrivals[*child];
    work.add(static_cast<std::size_t>(list.last - list.first) + 1);
  }
  const auto reached_once = [&](std::uint32_t slot) {
    return arrivals[slot] == 1 && (second_parents.empty() || !second_parents[slot]);
  };

  // A child reached once comes after its parent in rank order.
  index.jumps.reset(index.slots.size());
  index.jumps.link_root(root_slot);
  for (std::size_t rank = 0; rank < ranks; ++rank) {
    const std::uint32_t slot = order.slot_at(static_cast<std::uint32_t>(rank));
    if (!index.jumps.covers(slot)) continue;
    const int id = index.slots.id_of(slot);
    const ChildList list = index.children.find(slot);
    for (const std::uint32_t* child = list.first; child != list.last; ++child) {
      if (reached_once(*child) && *index.parent.find(*child) == id) {
        index.jumps.link_child(*child, slot, *index.depth.find(*child));
      }
    }
    work.add(static_cast<std::size_t>(list.last - list.first) + 1);
  }

  // Backwards, so that every child reached once is settled before its parent.
  std::vector<bool> walk_repeats(index.slots.size(), false);
  for (std::size_t rank = ranks; rank-- > 0;) {
    const std::uint32_t slot = order.slot_at(static_cast<std::uint32_t>(rank));
    const ChildList list = index.children.find(slot);
    for (const std::uint32_t* child = list.first; child != list.last; ++child) {
      if (!reached_once(*child) || walk_repeats[*child]) {
        walk_repeats[slot] = true;
        order.leave_out(slot);
        break;
      }
    }
    work.add(static_cast<std::size_t>(list.last - list.first) + 1);
  }

  std::vector<std::uint32_t> ready;
  ready.reserve(ranks);
  ready.push_back(root_slot);
  for (std::size_t next = 0; next < ready.size(); ++next) {
    const std::uint32_t slot = ready[next];
    const int child_depth = *index.depth.find(slot) + 1;
    const ChildList list = index.children.find(slot);
    for (const std::uint32_t* child = list.first; child != list.last; ++child) {
      int& depth = index.depth.get_or_insert(*child);
      depth = std::max(depth, child_depth);
      if (--arrivals[*child] == 0) ready.push_back(*child);
    }
    work.add(static_cast<std::size_t>(list.last - list.first) + 1);
  }
}

}  // namespace

std::unique_ptr<TreeIndex> build_tree_index(const int* parents, const int* children, std::size_t rows, int root,
                                            InterruptCountdown& work, bool trees_only) {
  std::unique_ptr<TreeIndex> parent_first = build_checked_parent_first_tree_index(parents, children, rows, root, work);
  if (parent_first) return parent_first;
  std::vector<bool> second_parents;
  std::unique_ptr<TreeIndex> index = fill_columns_from_rows(parents, children, rows, root, second_parents, work);
  const bool one_row_per_child = second_parents.empty();
  const std::uint32_t root_slot = index->slots.find(root);
  bool reached_again = false;
  if (one_row_per_child && index->parent.find(root_slot) == nullptr) {
    number_tree_breadth_first(*index, root_slot, work);
    index->is_tree = index->order.rank_count() == rows + 1;
  } else if (trees_only) {
    return index;
  } else {
    reached_again = number_depth_first(*index, root_slot, root, rows, work);
    if (reached_again || !one_row_per_child) settle_repeated_arrivals(*index, root_slot, second_parents, work);
  }
  index->order.finish(index->slots.dense_size());
  // A walk that took every row once has put every child list in the order,
  // which gives the lists back (for_each_child): keeping them would add a
  // third to the index.
  if (!reached_again && index->order.rank_count() == rows + 1) index->children.release();
  if (index->is_tree && index->order.rank_count() == index->slots.size()) index->jumps.note_every_slot_linked();
  return index;
}

}  // namespace dendrokit
