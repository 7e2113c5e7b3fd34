/*
 * Fills the pool with the ranks that are no rank's parent, in rising order until draws shuffle it;
 * a lone root counts.
 */
#include "core/diversity/uniform_tip_draws.h"

namespace dendrokit {

UniformTipDraws::UniformTipDraws(const RankedTree& tree) {
  const std::uint32_t count = static_cast<std::uint32_t>(tree.rank_count());
  std::vector<bool> has_child(count, false);
  for (std::uint32_t rank = 1; rank < count; ++rank) has_child[tree.parent_at(rank)] = true;
  for (std::uint32_t rank = 0; rank < count; ++rank) {
    if (!has_child[rank]) pool.push_back(rank);
  }
}

}  // namespace dendrokit
