#ifndef DENDROKIT_JUMP_CLIMBS_H
#define DENDROKIT_JUMP_CLIMBS_H

// Climbs over the slots that the jump links cover: slots the build reached
// from the root whose parent entries lead back to it, so that every entry
// they read exists and nothing is inserted.
#include "tree_adjacency.h"

#include <cstdint>

namespace dendrokit {

inline int depth_at(const TreeAdjacency& index, std::uint32_t slot) { return *index.depth.find(slot); }
inline std::uint32_t parent_slot(const TreeAdjacency& index, std::uint32_t slot) {
  return index.slots.find(*index.parent.find(slot));
}

// The ancestor of a covered slot at `depth`, `slot_depth` being the slot's
// own (the slot itself when they are equal), in O(log depth) steps.
std::uint32_t ancestor_at_depth(const TreeAdjacency& index, std::uint32_t slot, int slot_depth, int depth);

// The root's slot: the only covered slot that links to itself.
std::uint32_t covered_root(const TreeAdjacency& index);

// The common ancestor of two covered slots, in O(log depth) steps.
std::uint32_t common_ancestor_slot(const TreeAdjacency& index, std::uint32_t slot1, std::uint32_t slot2);

}  // namespace dendrokit

#endif
