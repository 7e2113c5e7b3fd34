#include "r/index_summary.h"

#include "core/common/interrupts.h"
#include "r/tree_handle.h"

#include <algorithm>
#include <climits>

namespace dendrokit {

SEXP rcpp_summarizeIndex(SEXP tree) {
  const TreeHandle handle(tree);
  const TreeIndex& index = open_index(handle);
  const std::size_t slots = index.slots.size();
  // A tree whose order ranks every slot, each of the dense range, has an
  // entry for every id of that range; read trees and cuts are such trees,
  // and the pass below would cost a read of each of their slots.
  if (index.is_tree && index.order.rank_count() == slots && slots == index.slots.dense_size() && slots > 0) {
    const int lowest = index.slots.id_of(0);
    if (lowest != NA_INTEGER) {
      return Rcpp::NumericVector::create(static_cast<double>(slots), lowest, index.slots.id_of(slots - 1));
    }
  }
  // Slots also exist for ids of the dense range that no row names; the ids
  // of the tree are the slots with an entry: a child list (parents), a
  // parent (children) or a depth (the root, whatever rows name it).
  double count = 0;
  int lowest = INT_MAX;
  int highest = INT_MIN;
  InterruptCountdown work;
  for (std::uint32_t slot = 0; slot < slots; ++slot) {
    // Nearly every id is a child: its parent entry, one read, settles it.
    if (!index.parent.find(slot) && !index.has_children(slot) && !index.depth.find(slot)) continue;
    ++count;
    const int id = index.slots.id_of(slot);
    if (id != NA_INTEGER) {
      lowest = std::min(lowest, id);
      highest = std::max(highest, id);
    }
    work.step();
  }
  const bool only_na = highest == INT_MIN;
  return Rcpp::NumericVector::create(count, only_na ? NA_REAL : lowest, only_na ? NA_REAL : highest);
}

}  // namespace dendrokit
