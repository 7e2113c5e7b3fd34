#include "ancestor_jumps.h"

#include "tree_index.h"

#include <utility>

namespace dendrokit {

void AncestorJumps::reset(std::size_t slots) {
  targets.assign(slots, none);
  target_depths.assign(1, 0);
}

void AncestorJumps::know_depth(int depth) {
  // Two links of equal length in a row make way for one of twice that
  // length plus one; otherwise the new link is one step long.
  while (target_depths.size() <= static_cast<std::size_t>(depth)) {
    const int up = static_cast<int>(target_depths.size()) - 1;
    const int up_target = target_depths[up];
    const bool equal_lengths = up - up_target == up_target - target_depths[up_target];
    target_depths.push_back(equal_lengths ? target_depths[up_target] : up);
  }
}

void AncestorJumps::link_child(std::uint32_t child, std::uint32_t parent, int child_depth) {
  know_depth(child_depth);
  targets[child] = target_depths[child_depth] == child_depth - 1 ? parent : targets[targets[parent]];
}

std::uint32_t covered_root(const TreeIndex& index) {
  for (std::uint32_t slot = 0; slot < index.slots.size(); ++slot) {
    if (index.jumps.covers(slot) && index.jumps.target(slot) == slot) return slot;
  }
  return none;
}

// A link is taken whenever it does not go above `depth`, a parent step
// otherwise.
std::uint32_t ancestor_at_depth(const TreeIndex& index, std::uint32_t slot, int slot_depth, int depth) {
  while (slot_depth > depth) {
    const int jump_depth = index.jumps.target_depth(slot_depth);
    if (jump_depth >= depth) {
      slot = index.jumps.target(slot);
      slot_depth = jump_depth;
    } else {
      slot = index.parent_slot(slot);
      --slot_depth;
    }
  }
  return slot;
}

// The deeper slot climbs to the other's depth; then both climb in step,
// taking their links whenever these end at different slots, which means the
// common ancestor is still above them (links from equal depths end at equal
// depths).
std::uint32_t common_ancestor_slot(const TreeIndex& index, std::uint32_t slot1, std::uint32_t slot2) {
  int depth1 = index.depth_at(slot1);
  int depth2 = index.depth_at(slot2);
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
      slot1 = index.parent_slot(slot1);
      slot2 = index.parent_slot(slot2);
    }
  }
  return slot1;
}

}  // namespace dendrokit
