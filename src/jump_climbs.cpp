#include "jump_climbs.h"

#include <utility>

namespace dendrokit {

// The deeper slot climbs to the other's depth, taking its link whenever
// that does not go above that depth; then both climb in step, taking their
// links whenever these end at different slots, which means the common
// ancestor is still above them (links from equal depths end at equal depths).
std::uint32_t common_ancestor_slot(const TreeAdjacency& index, std::uint32_t slot1, std::uint32_t slot2) {
  int depth1 = depth_at(index, slot1);
  int depth2 = depth_at(index, slot2);
  if (depth1 < depth2) {
    std::swap(slot1, slot2);
    std::swap(depth1, depth2);
  }
  while (depth1 > depth2) {
    const int jump_depth = index.jumps.target_depth(depth1);
    if (jump_depth >= depth2) {
      slot1 = index.jumps.target(slot1);
      depth1 = jump_depth;
    } else {
      slot1 = parent_slot(index, slot1);
      --depth1;
    }
  }
  while (slot1 != slot2) {
    const std::uint32_t jump1 = index.jumps.target(slot1);
    const std::uint32_t jump2 = index.jumps.target(slot2);
    if (jump1 != jump2) {
      slot1 = jump1;
      slot2 = jump2;
    } else {
      slot1 = parent_slot(index, slot1);
      slot2 = parent_slot(index, slot2);
    }
  }
  return slot1;
}


}  // namespace dendrokit
