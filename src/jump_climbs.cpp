/*
 * Finds the root by one pass over the slots, or none if there is none.
 */
#include "jump_climbs.h"

namespace dendrokit {

std::uint32_t covered_root(const TreeAdjacency& index) {
  for (std::uint32_t slot = 0; slot < index.slots.size(); ++slot) {
    if (index.jumps.covers(slot) && index.jumps.target(slot) == slot) return slot;
  }
  return NodeSlots::none;
}

}  // namespace dendrokit
