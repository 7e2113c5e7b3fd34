#include "tree_adjacency.h"

#include "errors.h"
#include "interrupts.h"

#include <algorithm>
#include <new>

namespace dendrokit {

// Definitions that C++14 asks for when the constants are bound to references.
constexpr std::uint32_t NodeSlots::none;
constexpr int SlotValueMap::unset;

void NodeSlots::set_dense_range(int start, std::uint32_t size) {
  range_start = start;
  range_size = size;
}

std::uint32_t NodeSlots::find_or_add_hashed(int id) {
  // Slot numbers are 32-bit; running out of them is running out of memory.
  if (size() >= none) throw std::bad_alloc();
  const auto entry = hashed.try_emplace(id, static_cast<std::uint32_t>(size()));
  if (entry.second) hashed_ids.push_back(id);
  return entry.first->second;
}

int& SlotValueMap::insert(std::uint32_t slot) {
  if (slot >= values.size()) resize(static_cast<std::size_t>(slot) + 1);
  present[slot >> 6] |= std::uint64_t(1) << (slot & 63);
  ++entry_count;
  return values[slot] = 0;
}

void SlotValueMap::resize(std::size_t slots) {
  values.resize(slots, unset);
  present.resize((slots + 63) / 64);
}

void AncestorJumps::reset(std::size_t slots) {
  targets.assign(slots, NodeSlots::none);
  target_depths.assign(1, 0);
}

void AncestorJumps::link_child(std::uint32_t child, std::uint32_t parent, int child_depth) {
  // Two links of equal length in a row make way for one of twice that
  // length plus one; otherwise the new link is one step long.
  while (target_depths.size() <= static_cast<std::size_t>(child_depth)) {
    const int up = static_cast<int>(target_depths.size()) - 1;
    const int up_target = target_depths[up];
    const bool equal_lengths = up - up_target == up_target - target_depths[up_target];
    target_depths.push_back(equal_lengths ? target_depths[up_target] : up);
  }
  targets[child] = target_depths[child_depth] == child_depth - 1 ? parent : targets[targets[parent]];
}

template <typename ParentSlotOfRow, typename ChildSlotOfRow>
void ChildLists::fill(std::size_t slots, std::size_t rows, ParentSlotOfRow parent_slot_of_row,
                      ChildSlotOfRow child_slot_of_row) {
  // Counts land two places ahead of their slot; the running sum turns them
  // into starts one place ahead, and placing each child advances its
  // parent's start, which leaves every start in its own place at the end.
  starts.assign(slots + 2, 0);
  for (std::size_t row = 0; row < rows; ++row) ++starts[parent_slot_of_row(row) + 2];
  for (std::size_t slot = 2; slot < starts.size(); ++slot) starts[slot] += starts[slot - 1];
  child_slots.resize(rows);
  for (std::size_t row = 0; row < rows; ++row) {
    child_slots[starts[parent_slot_of_row(row) + 1]++] = child_slot_of_row(row);
  }
  starts.pop_back();
}

namespace {

// Ids whose span is at most about twice the row count are stored by offset:
// a dense slot then costs no more than a hashed node.
bool fits_dense_range(long long span, std::size_t rows) {
  return span <= 2 * static_cast<long long>(rows) + 64;
}

std::unique_ptr<TreeAdjacency> index_edge_rows(const int* parents, const int* children, std::size_t rows, int root) {
  std::unique_ptr<TreeAdjacency> index(new TreeAdjacency());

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
  for (std::size_t row = 0; row < rows; ++row) index->parent.get_or_insert(child_slot_of_row(row)) = parents[row];
  index->children.fill(slots.size(), rows, parent_slot_of_row, child_slot_of_row);
  return index;
}

// Breadth-first from the root; a depth is assigned when a child is queued,
// once for every child list that names it, and the last assignment stays.
// Only a cycle, a repeated row or a second parent can make the queue outgrow
// the rows, so a cycle is looked for once, when that happens. With one row
// per child id, each slot is queued from its only parent, which is when it
// gets its jump link.
void assign_depths(TreeAdjacency& index, int root, std::size_t rows) {
  const std::uint32_t root_slot = index.slots.find(root);
  index.depth.get_or_insert(root_slot) = 0;
  const bool single_parents = index.parent.size() == rows;
  if (single_parents) {
    index.jumps.reset(index.slots.size());
    index.jumps.link_root(root_slot);
  }
  std::vector<std::uint32_t> queue;
  queue.reserve(rows + 1);
  queue.push_back(root_slot);
  bool cycle_ruled_out = false;
  for (std::size_t position = 0; position < queue.size(); ++position) {
    const std::uint32_t current = queue[position];
    const ChildList list = index.children.find(current);
    for (const std::uint32_t* child = list.first; child != list.last; ++child) {
      const int child_depth = index.depth.get_or_insert(current) + 1;
      index.depth.get_or_insert(*child) = child_depth;
      if (single_parents) index.jumps.link_child(*child, current, child_depth);
      queue.push_back(*child);
    }
    if (!cycle_ruled_out && queue.size() > rows + 1) {
      const std::uint32_t on_cycle = find_child_cycle(index, root_slot);
      if (on_cycle != NodeSlots::none) stop_edge_cycle(index.slots.id_of(on_cycle), root);
      cycle_ruled_out = true;
    }
  }
}

}  // namespace

std::uint32_t find_child_cycle(const TreeAdjacency& index, std::uint32_t start) {
  enum : std::uint8_t { unseen, on_path, finished };
  std::vector<std::uint8_t> state(index.slots.size(), unseen);
  // Depth-first, with the path from `start` kept explicitly: each step
  // holds its slot and the children it has yet to enter.
  struct PathStep {
    std::uint32_t slot;
    ChildList children_left;
  };
  std::vector<PathStep> path;
  const auto enter = [&](std::uint32_t slot) {
    state[slot] = on_path;
    path.push_back(PathStep{slot, index.children.find(slot)});
  };
  enter(start);
  while (!path.empty()) {
    ChildList& left = path.back().children_left;
    if (left.first == left.last) {
      state[path.back().slot] = finished;
      path.pop_back();
      continue;
    }
    const std::uint32_t child = *left.first++;
    if (state[child] == on_path) return child;
    if (state[child] == unseen) enter(child);
  }
  return NodeSlots::none;
}

std::unique_ptr<TreeAdjacency> build_tree_adjacency(const int* parents, const int* children, std::size_t rows,
                                                    int root) {
  std::unique_ptr<TreeAdjacency> index = index_edge_rows(parents, children, rows, root);
  assign_depths(*index, root, rows);
  return index;
}

}  // namespace dendrokit
