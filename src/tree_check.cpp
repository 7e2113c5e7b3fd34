#include "tree_check.h"

#include "errors.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace dendrokit {

namespace {

// Row numbers counted from 1, for messages.
std::vector<double> rows_where(std::size_t rows, const int* column, int id) {
  std::vector<double> found;
  for (std::size_t row = 0; row < rows; ++row) {
    if (column[row] == id) found.push_back(static_cast<double>(row) + 1);
  }
  return found;
}

}  // namespace

void check_proper_tree(const TreeIndex& index, const int* parents, const int* children, std::size_t rows,
                       int root) {
  if (index.is_tree) return;
  const NodeSlots& slots = index.slots;
  const std::uint32_t root_slot = slots.find(root);
  const bool root_is_child = index.parent.find(root_slot) != nullptr;
  if (rows > 0 && !root_is_child && !index.has_children(root_slot)) stop_root_in_no_row(root);

  std::vector<std::uint8_t> seen_as_child(slots.size(), 0);
  for (std::size_t row = 0; row < rows; ++row) {
    std::uint8_t& seen = seen_as_child[slots.find(children[row])];
    if (seen) stop_child_of_several_rows(children[row], rows_where(rows, children, children[row]));
    seen = 1;
  }
  if (root_is_child) stop_root_is_child(root, rows_where(rows, children, root));

  // Every id is now the child of one row at most and the build went
  // breadth-first, placing each slot it reached in the order.
  std::vector<std::uint32_t> row_of_child(slots.size(), 0);
  for (std::size_t row = 0; row < rows; ++row) row_of_child[slots.find(children[row])] = static_cast<std::uint32_t>(row);
  for (std::size_t row = 0; row < rows; ++row) {
    if (index.order.contains(slots.find(children[row]))) continue;
    // Up the parent entries, one per id: at most `rows` steps before an id
    // comes round again or one without a parent is found.
    std::vector<std::uint8_t> on_way_up(slots.size(), 0);
    int id = parents[row];
    for (;;) {
      const std::uint32_t slot = slots.find(id);
      if (on_way_up[slot]) {
        std::vector<double> cycle_rows;
        int member = id;
        do {
          const std::uint32_t row_above = row_of_child[slots.find(member)];
          cycle_rows.push_back(static_cast<double>(row_above) + 1);
          member = parents[row_above];
        } while (member != id);
        std::sort(cycle_rows.begin(), cycle_rows.end());
        stop_rows_form_cycle(id, cycle_rows);
      }
      on_way_up[slot] = 1;
      const int* parent = index.parent.find(slot);
      if (parent == nullptr) stop_rows_unreached(id, root, rows_where(rows, parents, id));
      id = *parent;
    }
  }
}

}  // namespace dendrokit
