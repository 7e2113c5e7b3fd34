/*
 * Refuses edge rows that do not form one tree below the given root, and returns quietly when they
 * do. The order of the checks decides which refusal is given when rows have several faults: the
 * root in some row, one parent row per id, none for the root, then a walk down from the root. The
 * earlier checks are what let the walk end. A climb from the first row it misses tells a cycle
 * from a separate part.
 */
#include "edge_rows_check.h"

#include "refusals.h"

#include <boost/unordered/unordered_flat_map.hpp>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace dendrokit {

namespace {

constexpr std::uint32_t no_row = UINT32_MAX;

// Row numbers counted from 1, for messages.
std::vector<double> rows_where(std::size_t rows, const int* column, int id) {
  std::vector<double> found;
  for (std::size_t row = 0; row < rows; ++row) {
    if (column[row] == id) found.push_back(static_cast<double>(row) + 1);
  }
  return found;
}

}  // namespace

void check_rows_form_tree(const int* parents, const int* children, std::size_t rows, int root,
                          InterruptCountdown& work) {
  if (rows == 0) return;
  bool root_in_row = false;
  for (std::size_t row = 0; row < rows; ++row) {
    root_in_row = root_in_row || parents[row] == root || children[row] == root;
  }
  if (!root_in_row) stop_root_in_no_row(root);

  // Ids can be any int, so each gets a slot by first appearance and the vectors below are indexed
  // by slot: rows (5,7), (5,9), (7,8) give 5, 7, 9, 8 the slots 0, 1, 2, 3.
  boost::unordered_flat_map<int, std::uint32_t> slots;
  slots.reserve(2 * rows + 1);
  const auto slot_of = [&](int id) {
    return slots.try_emplace(id, static_cast<std::uint32_t>(slots.size())).first->second;
  };
  for (std::size_t row = 0; row < rows; ++row) {
    slot_of(parents[row]);
    slot_of(children[row]);
  }
  work.add(rows);
  // Sized once all ids have slots: from here on `slot_of` only looks up, as a new slot would index
  // past the end.
  std::vector<std::uint32_t> parent_row(slots.size(), no_row);
  for (std::size_t row = 0; row < rows; ++row) {
    std::uint32_t& entry = parent_row[slot_of(children[row])];
    if (entry != no_row) stop_child_of_several_rows(children[row], rows_where(rows, children, children[row]));
    entry = static_cast<std::uint32_t>(row);
  }
  const std::uint32_t root_slot = slot_of(root);
  if (parent_row[root_slot] != no_row) stop_root_is_child(root, rows_where(rows, children, root));

  // The rows the root reaches: child rows listed by parent, then a walk.
  std::vector<std::uint32_t> child_starts(slots.size() + 1, 0);
  // Counts go one place up so that the running sums become starts: the three rows above give 0, 2,
  // 3, 3, 3, so slot 0 owns entries 0 and 1.
  for (std::size_t row = 0; row < rows; ++row) ++child_starts[slot_of(parents[row]) + 1];
  for (std::size_t slot = 0; slot < slots.size(); ++slot) child_starts[slot + 1] += child_starts[slot];
  std::vector<std::uint32_t> child_rows(rows);
  // Write positions, advanced while the starts stay as they are for the walk.
  std::vector<std::uint32_t> filled(child_starts.begin(), child_starts.end() - 1);
  for (std::size_t row = 0; row < rows; ++row) {
    child_rows[filled[slot_of(parents[row])]++] = static_cast<std::uint32_t>(row);
  }
  std::vector<std::uint8_t> reached(slots.size(), 0);
  std::vector<std::uint32_t> to_visit{root_slot};
  reached[root_slot] = 1;
  while (!to_visit.empty()) {
    const std::uint32_t slot = to_visit.back();
    to_visit.pop_back();
    for (std::uint32_t entry = child_starts[slot]; entry != child_starts[slot + 1]; ++entry) {
      const std::uint32_t child = slot_of(children[child_rows[entry]]);
      // Every id has one parent row at most, and the root none: each is
      // reached once.
      reached[child] = 1;
      to_visit.push_back(child);
    }
  }
  work.add(rows);

  for (std::size_t row = 0; row < rows; ++row) {
    if (reached[slot_of(children[row])]) continue;
    // Up the parent rows, one per id: at most `rows` steps before an id
    // comes round again or one without a parent row is found.
    std::vector<std::uint8_t> on_way_up(slots.size(), 0);
    int id = parents[row];
    for (;;) {
      const std::uint32_t slot = slot_of(id);
      // The climb may start below the cycle, but the first id met twice is on it.
      if (on_way_up[slot]) {
        std::vector<double> cycle_rows;
        int member = id;
        do {
          const std::uint32_t row_above = parent_row[slot_of(member)];
          cycle_rows.push_back(static_cast<double>(row_above) + 1);
          member = parents[row_above];
        } while (member != id);
        std::sort(cycle_rows.begin(), cycle_rows.end());
        stop_rows_form_cycle(id, cycle_rows);
      }
      on_way_up[slot] = 1;
      // This id cannot be the root, or the walk would have reached the row's child.
      if (parent_row[slot] == no_row) stop_rows_unreached(id, root, rows_where(rows, parents, id));
      id = parents[parent_row[slot]];
    }
  }
}

}  // namespace dendrokit
