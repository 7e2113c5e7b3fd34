#include "jump_climbs.h"

#include <utility>

namespace dendrokit {

std::uint32_t covered_root(const TreeAdjacency& index) {
  for (std::uint32_t slot = 0; slot < index.slots.size(); ++slot) {
    if (index.jumps.covers(slot) && index.jumps.target(slot) == slot) return slot;
  }
  return NodeSlots::none;
}

// A link is taken whenever it does not go above `depth`, a parent step
// otherwise.
std::uint32_t ancestor_at_depth(const TreeAdjacency& index, std::uint32_t slot, int slot_depth, int depth) {
  while (slot_depth > depth) {
    const int jump_depth = index.jumps.target_depth(slot_depth);
    if (jump_depth >= depth) {
      slot = index.jumps.target(slot);
      slot_depth = jump_depth;
    } else {
      slot = parent_slot(index, slot);
      --slot_depth;
    }
  }
  return slot;
}

// The deeper slot climbs to the other's depth; then both climb in step,
// taking their links whenever these end at different slots, which means the
// common ancestor is still above them (links from equal depths end at equal
// depths).
std::uint32_t common_ancestor_slot(const TreeAdjacency& index, std::uint32_t slot1, std::uint32_t slot2) {
  int depth1 = depth_at(index, slot1);
  int depth2 = depth_at(index, slot2);
  if (depth1 < depth2) {
    std::swap(slot1, slot2);
    std::swap(depth1, depth2);
  }
  slot1 = ancestor_at_depth(index, slot1, depth1, depth2);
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
