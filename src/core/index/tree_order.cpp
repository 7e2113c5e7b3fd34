/*
 * Sizes the order's arrays before the build ranks its slots, then trims them and records whether
 * all ranked slots are dense.
 */
#include "core/index/tree_order.h"

#include <algorithm>

namespace dendrokit {

void TreeOrder::reset(std::size_t slots, std::size_t expected_ranks) {
  rank_of_slot.assign(slots, none);
  slot_by_rank.clear();
  end_by_rank.clear();
  slot_by_rank.reserve(std::min(slots, expected_ranks));
  end_by_rank.reserve(std::min(slots, expected_ranks));
}

void TreeOrder::finish(std::uint32_t dense_size) {
  slot_by_rank.shrink_to_fit();
  end_by_rank.shrink_to_fit();
  // Slots taken out by leave_out() count too, as slot_by_rank still holds them.
  all_dense = std::all_of(slot_by_rank.begin(), slot_by_rank.end(),
                          [dense_size](std::uint32_t slot) { return slot < dense_size; });
}

}  // namespace dendrokit
