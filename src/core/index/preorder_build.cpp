#include "core/index/tree_build.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace dendrokit {

namespace {

// An index over the ids [lowest, lowest + slots) for a tree whose slots
// are entered in pre-order, each below its parent (enter_below): its
// columns sized, and its root entered with the range [0, root_end).
std::unique_ptr<TreeIndex> tree_index_from_root(int lowest, std::size_t slots, std::uint32_t root_slot,
                                                std::uint32_t root_end) {
  std::unique_ptr<TreeIndex> index(new TreeIndex());
  index->slots.set_dense_range(lowest, static_cast<std::uint32_t>(slots));
  index->parent.resize(slots);
  index->depth.resize(slots);
  index->jumps.reset(slots);
  index->jumps.link_root(root_slot);
  index->order.reset(slots, slots);
  index->order.reserve_places(slots);
  index->order.place(root_slot, 0, root_end);
  index->depth.add_new(root_slot, 0);
  return index;
}

// Enters `slot` below `parent_slot`, which is entered already.
inline void enter_below(TreeIndex& index, std::uint32_t slot, std::uint32_t parent_slot, int parent_id,
                        std::uint32_t rank, std::uint32_t end, int depth) {
  index.order.place(slot, rank, end);
  index.depth.add_new(slot, depth);
  index.parent.add_new(slot, parent_id);
  index.jumps.link_child(slot, parent_slot, depth);
}

// The tree of `slots` slots, every one entered, with one row for each but
// the root.
std::unique_ptr<TreeIndex> entered_tree(std::unique_ptr<TreeIndex> index, std::size_t slots) {
  index->children.released(slots - 1);
  index->is_tree = true;
  return index;
}

// The index of rows known to list a tree parent first over the ids
// [lowest, lowest + rows], the root among them. Below each row's child come
// exactly the later rows of its subtree, so two passes in row order give
// what the breadth-first numbering gives, without child lists or a queue:
// one backwards adds up the subtree sizes, and one forwards places each
// child: its parent's walk takes its children last row first, so the first
// row's child ends its parent's range, and each later one ends where the
// one before begins.
std::unique_ptr<TreeIndex> index_parent_first_rows(const int* parents, const int* children, std::size_t rows,
                                                   int lowest, int root, InterruptCountdown& work) {
  const std::uint32_t start = static_cast<std::uint32_t>(lowest);
  const auto slot_of = [start](int id) { return static_cast<std::uint32_t>(id) - start; };
  const std::uint32_t root_slot = slot_of(root);
  const std::size_t slots = rows + 1;
  std::vector<std::uint32_t> size(slots, 1);
  for (std::size_t row = rows; row-- > 0;) size[slot_of(parents[row])] += size[slot_of(children[row])];
  work.add(rows);

  std::unique_ptr<TreeIndex> index = tree_index_from_root(lowest, slots, root_slot, size[root_slot]);
  // From its own placing on, the size of a slot gives way to the rank where
  // the range of its next child ends.
  std::vector<std::uint32_t>& range_end = size;
  for (std::size_t row = 0; row < rows; ++row) {
    const std::uint32_t parent = slot_of(parents[row]);
    const std::uint32_t child = slot_of(children[row]);
    const std::uint32_t child_size = size[child];
    const std::uint32_t rank = range_end[parent] -= child_size;
    range_end[child] = rank + child_size;
    enter_below(*index, child, parent, parents[row], rank, rank + child_size, *index->depth.find(parent) + 1);
  }
  work.add(rows);
  return entered_tree(std::move(index), slots);
}

// The index of rows that list a tree parent first, finished as every
// build finishes it. Its ids fill one range and every one is linked, so
// that covers() needs no load.
std::unique_ptr<TreeIndex> finished_parent_first(std::unique_ptr<TreeIndex> index) {
  index->order.finish(index->slots.dense_size());
  index->jumps.note_every_slot_linked();
  return index;
}

}  // namespace

std::unique_ptr<TreeIndex> build_parent_first_tree_index(const int* parents, const int* children, std::size_t rows,
                                                         int root, InterruptCountdown& work) {
  if (rows == 0) return build_tree_index(parents, children, rows, root, work);
  return finished_parent_first(index_parent_first_rows(parents, children, rows, 1, root, work));
}

std::unique_ptr<TreeIndex> build_ranked_tree_index(const RankedTree& tree, InterruptCountdown& work) {
  // A node alone has no rows to enter: it is built as any rowless tree is.
  if (tree.count == 1) return build_tree_index(nullptr, nullptr, 0, tree.ids[0], work);
  const auto slot_of = [&](std::uint32_t rank) { return static_cast<std::uint32_t>(tree.ids[rank] - 1); };
  std::unique_ptr<TreeIndex> index = tree_index_from_root(1, tree.count, slot_of(0), tree.sizes[0]);
  for (std::uint32_t rank = 1; rank < tree.count; ++rank) {
    const std::uint32_t parent = tree.parent_ranks[rank];
    enter_below(*index, slot_of(rank), slot_of(parent), tree.ids[parent], rank, rank + tree.sizes[rank],
                static_cast<int>(tree.depths[rank]));
  }
  work.add(tree.count);
  return finished_parent_first(entered_tree(std::move(index), tree.count));
}

std::unique_ptr<TreeIndex> build_checked_parent_first_tree_index(const int* parents, const int* children,
                                                                 std::size_t rows, int root, InterruptCountdown& work) {
  if (rows == 0) return nullptr;
  const auto parent_range = std::minmax_element(parents, parents + rows);
  const auto child_range = std::minmax_element(children, children + rows);
  const int lowest = std::min(*parent_range.first, *child_range.first);
  const int highest = std::max(*parent_range.second, *child_range.second);
  if (static_cast<long long>(highest) - lowest + 1 != static_cast<long long>(rows) + 1) return nullptr;
  const std::uint32_t start = static_cast<std::uint32_t>(lowest);
  const auto slot_of = [start](int id) { return static_cast<std::uint32_t>(id) - start; };
  const std::uint32_t root_slot = slot_of(root);
  const std::size_t slots = rows + 1;
  if (root_slot >= slots) return nullptr;

  std::vector<std::uint64_t> reached((slots + 63) / 64, 0);
  const auto mark = [&](std::uint32_t slot) { reached[slot >> 6] |= std::uint64_t(1) << (slot & 63); };
  const auto is_reached = [&](std::uint32_t slot) { return (reached[slot >> 6] >> (slot & 63)) & 1U; };
  mark(root_slot);
  for (std::size_t row = 0; row < rows; ++row) {
    const std::uint32_t child = slot_of(children[row]);
    if (!is_reached(slot_of(parents[row])) || is_reached(child)) return nullptr;
    mark(child);
  }
  work.add(rows);
  return finished_parent_first(index_parent_first_rows(parents, children, rows, lowest, root, work));
}

}  // namespace dendrokit
