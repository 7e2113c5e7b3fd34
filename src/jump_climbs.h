#ifndef DENDROKIT_JUMP_CLIMBS_H
#define DENDROKIT_JUMP_CLIMBS_H

// Climbs over the slots that the jump links cover: slots the build reached
// from the root whose parent entries lead back to it, so that every entry
// they read exists and nothing is inserted.
//
// The climbs tell an observer each step they take: `climbed(slot, jumped)`
// as they leave `slot`, by its jump link or by a parent step, so that a
// caller can add up what lies on the way (the distances by length do).
#include "tree_adjacency.h"

#include <cstdint>
#include <utility>

namespace dendrokit {

inline int depth_at(const TreeAdjacency& index, std::uint32_t slot) { return *index.depth.find(slot); }
inline std::uint32_t parent_slot(const TreeAdjacency& index, std::uint32_t slot) {
  return index.slots.find(*index.parent.find(slot));
}

// A climb that nobody watches.
struct UnobservedClimb {
  void operator()(std::uint32_t, bool) const {}
};

// The ancestor of a covered slot at `depth`, `slot_depth` being the slot's
// own (the slot itself when they are equal), in O(log depth) steps. A link
// is taken whenever it does not go above `depth`, a parent step otherwise.
template <typename Climbed = UnobservedClimb>
std::uint32_t ancestor_at_depth(const TreeAdjacency& index, std::uint32_t slot, int slot_depth, int depth,
                                Climbed&& climbed = Climbed()) {
  while (slot_depth > depth) {
    const int jump_depth = index.jumps.target_depth(slot_depth);
    if (jump_depth >= depth) {
      climbed(slot, true);
      slot = index.jumps.target(slot);
      slot_depth = jump_depth;
    } else {
      climbed(slot, false);
      slot = parent_slot(index, slot);
      --slot_depth;
    }
  }
  return slot;
}

// The common ancestor of two covered slots, in O(log depth) steps. The
// deeper slot climbs to the other's depth; then both climb in step, taking
// their links whenever these end at different slots, which means the common
// ancestor is still above them (links from equal depths end at equal
// depths).
template <typename Climbed = UnobservedClimb>
std::uint32_t common_ancestor_slot(const TreeAdjacency& index, std::uint32_t slot1, std::uint32_t slot2,
                                   Climbed&& climbed = Climbed()) {
  int depth1 = depth_at(index, slot1);
  int depth2 = depth_at(index, slot2);
  if (depth1 < depth2) {
    std::swap(slot1, slot2);
    std::swap(depth1, depth2);
  }
  slot1 = ancestor_at_depth(index, slot1, depth1, depth2, climbed);
  while (slot1 != slot2) {
    const std::uint32_t jump1 = index.jumps.target(slot1);
    const std::uint32_t jump2 = index.jumps.target(slot2);
    const bool jumped = jump1 != jump2;
    climbed(slot1, jumped);
    climbed(slot2, jumped);
    if (jumped) {
      slot1 = jump1;
      slot2 = jump2;
    } else {
      slot1 = parent_slot(index, slot1);
      slot2 = parent_slot(index, slot2);
    }
  }
  return slot1;
}

// The root's slot: the only covered slot that links to itself.
std::uint32_t covered_root(const TreeAdjacency& index);

}  // namespace dendrokit

#endif
