/*
 * Builds the lookup tables that the walk reads: ids become slots, each slot gets the row leading
 * to it, and child rows are grouped by parent with a counting sort. The slot scheme must be
 * settled before the tables are sized and filled.
 */
#include "core/edges/edge_list_walk.h"

#include "core/common/refusals.h"

#include <algorithm>
#include <climits>

namespace dendrokit {

constexpr std::uint32_t EdgeListTree::none;
constexpr std::size_t EdgeListTree::overrun;

std::uint32_t EdgeListTree::slot_or_add(int id) {
  if (dense) return static_cast<std::uint32_t>(static_cast<std::int64_t>(id) - dense_start);
  // An id already present keeps its slot; a new one takes the next number.
  const auto entry = hashed.try_emplace(id, static_cast<std::uint32_t>(hashed.size()));
  return entry.first->second;
}

EdgeListTree::EdgeListTree(const int* parents, const int* children, std::size_t rows, InterruptCountdown& work)
    : children(children), rows(rows) {
  if (rows >= none / 2) stop_edge_list_too_long(static_cast<double>(rows));
  int lowest = INT_MAX;
  int highest = INT_MIN;
  for (std::size_t row = 0; row < rows; ++row) {
    lowest = std::min({lowest, parents[row], children[row]});
    highest = std::max({highest, parents[row], children[row]});
  }
  std::size_t slots = 0;
  // Taken in 64 bits, since the span of two ints can overflow an int.
  const std::int64_t span = rows == 0 ? 0 : static_cast<std::int64_t>(highest) - lowest + 1;
  if (span <= 4 * static_cast<std::int64_t>(rows) + 16) {
    dense = true;
    dense_start = lowest;
    slots = static_cast<std::size_t>(span);
  } else {
    hashed.reserve(2 * rows);
    for (std::size_t row = 0; row < rows; ++row) {
      slot_or_add(parents[row]);
      slot_or_add(children[row]);
    }
    slots = hashed.size();
  }
  parent_row.assign(slots, none);
  child_starts.assign(slots + 1, 0);
  for (std::size_t row = 0; row < rows; ++row) {
    const std::uint32_t child = slot_or_add(children[row]);
    // The first row wins, which lets check_rows_form_tree recognise a later row as the repeat.
    if (parent_row[child] == none) {
      parent_row[child] = static_cast<std::uint32_t>(row);
    } else {
      repeated_child = true;
    }
    // Counted one slot ahead, so the running sum yields starts: 2, 0 and 1 children give 0, 2, 2,
    // 3.
    ++child_starts[slot_or_add(parents[row]) + 1];
  }
  for (std::size_t slot = 0; slot < slots; ++slot) child_starts[slot + 1] += child_starts[slot];
  child_rows.resize(rows);
  std::vector<std::uint32_t> filled(child_starts.begin(), child_starts.end() - 1);
  for (std::size_t row = 0; row < rows; ++row) {
    child_rows[filled[slot_or_add(parents[row])]++] = static_cast<std::uint32_t>(row);
  }
  work.add(rows);
}

}  // namespace dendrokit
