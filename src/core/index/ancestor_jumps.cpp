#include "core/index/ancestor_jumps.h"

#include "core/index/tree_index.h"

namespace dendrokit {

void AncestorJumps::reset(std::size_t slots) {
  targets.assign(slots, none);
  covers_all_slots = false;
  target_depths.assign(1, 0);
}

void AncestorJumps::extend_depths(int depth) {
  // Two links of equal length in a row make way for one of twice that
  // length plus one; otherwise the new link is one step long.
  while (target_depths.size() <= static_cast<std::size_t>(depth)) {
    const int up = static_cast<int>(target_depths.size()) - 1;
    const int up_target = target_depths[up];
    const bool equal_lengths = up - up_target == up_target - target_depths[up_target];
    target_depths.push_back(equal_lengths ? target_depths[up_target] : up);
  }
}

std::uint32_t covered_root(const TreeIndex& index) {
  for (std::uint32_t slot = 0; slot < index.slots.size(); ++slot) {
    if (index.jumps.covers(slot) && index.jumps.target(slot) == slot) return slot;
  }
  return none;
}

}  // namespace dendrokit
