#include "core/edges/edge_rows_check.h"

#include "core/common/refusals.h"

#include <boost/unordered/unordered_flat_set.hpp>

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

void check_rows_form_tree(const EdgeListTree& tree, const int* parents, const int* children, std::size_t rows,
                          int root, InterruptCountdown& work) {
  if (rows == 0) return;
  if (tree.row_into(root) == EdgeListTree::none && !tree.has_children(root)) stop_root_in_no_row(root);
  if (tree.has_repeated_child()) {
    // The first row whose child is the child of an earlier row.
    for (std::size_t row = 0; row < rows; ++row) {
      if (tree.row_into(children[row]) != row) {
        stop_child_of_several_rows(children[row], rows_where(rows, children, children[row]));
      }
    }
  }
  if (tree.row_into(root) != EdgeListTree::none) stop_root_is_child(root, rows_where(rows, children, root));

  // Every id is now the child of one row at most, and the root of none: the
  // walk from the root reaches each row once at most.
  struct Reached {
    std::vector<std::uint8_t> rows;
    void child(std::uint32_t row, bool, bool) { rows[row] = 1; }
    void close(std::uint32_t) {}
  } reached{std::vector<std::uint8_t>(rows, 0)};
  if (tree.walk(root, reached, work) == rows) return;
  for (std::size_t row = 0; row < rows; ++row) {
    if (reached.rows[row]) continue;
    // Up the parent rows, one per id: at most `rows` steps before an id
    // comes round again or one without a parent row is found.
    boost::unordered_flat_set<int> way_up;
    int id = parents[row];
    for (;;) {
      if (!way_up.insert(id).second) {
        std::vector<double> cycle_rows;
        int member = id;
        do {
          const std::uint32_t row_above = tree.row_into(member);
          cycle_rows.push_back(static_cast<double>(row_above) + 1);
          member = parents[row_above];
        } while (member != id);
        std::sort(cycle_rows.begin(), cycle_rows.end());
        stop_rows_form_cycle(id, cycle_rows);
      }
      const std::uint32_t row_above = tree.row_into(id);
      if (row_above == EdgeListTree::none) stop_rows_unreached(id, root, rows_where(rows, parents, id));
      id = parents[row_above];
    }
  }
}

void check_rows_form_tree(const int* parents, const int* children, std::size_t rows, int root,
                          InterruptCountdown& work) {
  const EdgeListTree tree(parents, children, rows, work);
  check_rows_form_tree(tree, parents, children, rows, root, work);
}

}  // namespace dendrokit
