#include "core/queries/node_checks.h"

#include "core/common/interrupts.h"
#include "core/common/refusals.h"
#include "core/index/reachable_walk.h"

#include <cstdint>
#include <vector>

namespace dendrokit {

namespace {

// How many rows name each slot as their child, up to 2.
std::vector<std::uint8_t> child_row_counts(const TreeIndex& index) {
  std::vector<std::uint8_t> counts(index.slots.size(), 0);
  for (std::uint32_t slot = 0; slot < counts.size(); ++slot) {
    index.for_each_child(slot, [&](std::uint32_t child) {
      if (counts[child] < 2) ++counts[child];
    });
  }
  return counts;
}

// Whether the build's walk from the root reached `slot`: child lists never
// change, so walking them again from the root tells.
bool reached_from_root(const TreeIndex& index, std::uint32_t slot) {
  InterruptCountdown work;
  bool reached = false;
  const auto mark = [&](std::uint32_t finished) { reached = reached || finished == slot; };
  visit_reachable_once(
      index, covered_root(index), [](std::uint32_t) { return false; }, mark, mark, work);
  return reached;
}

// Why a slot with a depth that the root reaches is not covered: on its way
// up the parent entries, some id is the child of two rows.
int repeated_child_above(const TreeIndex& index, std::uint32_t slot) {
  const std::vector<std::uint8_t> counts = child_row_counts(index);
  for (std::size_t steps = 0; slot != none && steps <= index.parent.size(); ++steps) {
    if (counts[slot] > 1) return index.slots.id_of(slot);
    const int* parent = index.parent.find(slot);
    if (parent == nullptr) break;
    slot = index.slots.find(*parent);
  }
  return missing_id;
}

// Why a slot in the cover heads no proper subtree: below it, some id is the
// child of two rows.
int repeated_child_below(const TreeIndex& index, std::uint32_t slot) {
  const std::vector<std::uint8_t> counts = child_row_counts(index);
  InterruptCountdown work;
  int found = missing_id;
  const auto check = [&](std::uint32_t below) {
    if (found == missing_id && counts[below] > 1) found = index.slots.id_of(below);
  };
  visit_reachable_once(
      index, slot, [](std::uint32_t) { return false; }, check, check, work);
  return found;
}

}  // namespace

[[noreturn]] __attribute__((noinline)) void refuse_node(const TreeIndex& index, int id, std::uint32_t slot) {
  const bool has_entry = slot != none &&
                         (index.has_children(slot) ||
                          index.parent.find(slot) != nullptr || index.depth.find(slot) != nullptr);
  if (!has_entry) stop_node_outside_tree(id);
  // Entries of an id that no edge row names can only come from the
  // common-ancestor query; an id of the rows keeps its reason whatever that
  // query inserted for it.
  const bool in_rows = index.has_children(slot) || child_row_counts(index)[slot] > 0;
  if (!in_rows) stop_node_added_outside_tree(id);
  if (!reached_from_root(index, slot)) stop_node_unreached(id);
  stop_node_in_non_tree(id, repeated_child_above(index, slot));
}

std::uint32_t clade_slot(const TreeIndex& index, int id) {
  const std::uint32_t slot = tree_slot(index, id);
  if (!index.order.contains(slot)) stop_clade_not_a_tree(id, repeated_child_below(index, slot));
  return slot;
}

}  // namespace dendrokit
