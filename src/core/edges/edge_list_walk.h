#ifndef DENDROKIT_EDGE_LIST_WALK_H
#define DENDROKIT_EDGE_LIST_WALK_H

// An edge list (parent and child ids per row, any ints) seen as a rooted
// tree, for the writer and for the renumbering into ape's order: each node's
// child rows in row order, and a depth-first walk over them with an explicit
// stack, so that a tree as deep as it has nodes is walked without recursion.
// It refuses nothing itself but a list too long to number: what makes the
// list no tree (an id that is the child of two rows, a cycle) it reports,
// and callers name the fault with check_rows_form_tree.
#include "core/common/interrupts.h"

#include <boost/unordered/unordered_flat_map.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dendrokit {

class EdgeListTree {
public:
  static constexpr std::uint32_t none = UINT32_MAX;

  // What walk() returns when it meets more rows than the list has, which
  // only an id reached twice (the child of two rows, or a cycle) makes.
  static constexpr std::size_t overrun = SIZE_MAX;

  EdgeListTree(const int* parents, const int* children, std::size_t rows, InterruptCountdown& work);

  // Whether some id is the child of more than one row.
  bool has_repeated_child() const { return repeated_child; }

  // The row whose child `id` is, or `none`.
  std::uint32_t row_into(int id) const {
    const std::uint32_t slot = slot_of(id);
    return slot == none ? none : parent_row[slot];
  }

  bool has_children(int id) const {
    const std::uint32_t slot = slot_of(id);
    return slot != none && slot_has_children(slot);
  }

  // Walks the subtree of `start` in pre-order: `visitor.child(row, first,
  // inner)` when the walk reaches the child of `row` (`first` for the first
  // child of its parent, `inner` when it has children itself), and
  // `visitor.close(row)` when the walk leaves an inner node, `row` leading to
  // it (`none` for `start`, which is closed last if it has children).
  // Returns the number of rows walked, or `overrun` (the walk then stops
  // where it is).
  template <typename Visitor>
  std::size_t walk(int start, Visitor& visitor, InterruptCountdown& work) const;

private:
  std::uint32_t slot_of(int id) const {
    if (dense) {
      const std::int64_t offset = static_cast<std::int64_t>(id) - dense_start;
      return offset >= 0 && offset < static_cast<std::int64_t>(parent_row.size()) ? static_cast<std::uint32_t>(offset)
                                                                                   : none;
    }
    const auto entry = hashed.find(id);
    return entry == hashed.end() ? none : entry->second;
  }
  std::uint32_t slot_or_add(int id);
  bool slot_has_children(std::uint32_t slot) const { return child_starts[slot] != child_starts[slot + 1]; }
  const int* children;
  std::size_t rows;
  bool repeated_child = false;
  // Ids map to slots: offsets from dense_start when the ids span a range not
  // much wider than the rows, else through the hash map.
  bool dense = false;
  std::int64_t dense_start = 0;
  boost::unordered_flat_map<int, std::uint32_t> hashed;
  // Per slot: the row whose child it is (or none), and where its child rows
  // start in child_rows (compressed rows, children in row order).
  std::vector<std::uint32_t> parent_row;
  std::vector<std::uint32_t> child_starts;
  std::vector<std::uint32_t> child_rows;
};

template <typename Visitor>
std::size_t EdgeListTree::walk(int start, Visitor& visitor, InterruptCountdown& work) const {
  struct Frame {
    std::uint32_t slot;
    std::uint32_t next;
    std::uint32_t row;
  };
  const std::uint32_t start_slot = slot_of(start);
  if (start_slot == none || !slot_has_children(start_slot)) return 0;
  std::vector<Frame> open{Frame{start_slot, child_starts[start_slot], none}};
  std::size_t walked = 0;
  while (!open.empty()) {
    Frame& frame = open.back();
    if (frame.next == child_starts[frame.slot + 1]) {
      visitor.close(frame.row);
      open.pop_back();
      continue;
    }
    const bool first = frame.next == child_starts[frame.slot];
    const std::uint32_t row = child_rows[frame.next++];
    if (++walked > rows) return overrun;
    work.step();
    const std::uint32_t child = slot_of(children[row]);
    const bool inner = slot_has_children(child);
    visitor.child(row, first, inner);
    if (inner) open.push_back(Frame{child, child_starts[child], row});
  }
  return walked;
}

}  // namespace dendrokit

#endif
