#ifndef DENDROKIT_ANCESTOR_JUMPS_H
#define DENDROKIT_ANCESTOR_JUMPS_H

// The jump links of the covered slots (see the glossary in tree_index.h),
// and the climbs that take them. The parent and depth entries of covered
// slots, which nothing changes after the build, form one tree; each covered
// slot links to an ancestor chosen, as in Myers' skew-binary scheme, from its
// depth alone: two slots of equal depth link to ancestors of equal depth, and
// that depth comes from a small table instead of another load from the slot's
// own entries. A climb then takes O(log depth) steps instead of one per level.
#include "core/index/slot_columns.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace dendrokit {

struct TreeIndex;

class AncestorJumps {
public:
  // Whether the build linked the tree at all: not when an id is the child of
  // more than one row.
  bool linked() const { return !targets.empty(); }
  bool covers(std::uint32_t slot) const {
    return slot < targets.size() && (covers_all_slots || targets[slot] != none);
  }
  std::uint32_t target(std::uint32_t slot) const { return targets[slot]; }
  // The depth of the target of a covered slot at `depth`.
  int target_depth(int depth) const { return target_depths[depth]; }

  // Room for `slots` slots, none covered; then the root, then each child
  // after its parent.
  void reset(std::size_t slots);
  void link_root(std::uint32_t root) { targets[root] = root; }
  void link_child(std::uint32_t child, std::uint32_t parent, int child_depth) {
    know_depth(child_depth);
    targets[child] = target_depths[child_depth] == child_depth - 1 ? parent : targets[targets[parent]];
  }
  // Or, for a build that finds the targets itself, link_to(slot, target)
  // with a target at target_depth(depth), once the depths up to `depth` are
  // known to the table.
  void know_depth(int depth) {
    if (static_cast<std::size_t>(depth) >= target_depths.size()) extend_depths(depth);
  }
  void link_to(std::uint32_t slot, std::uint32_t target) { targets[slot] = target; }
  // Once every slot of the build is linked (the rows form a tree and no id
  // of their range is missing): covers() then needs no load, and slots added
  // later lie beyond the targets, uncovered as before.
  void note_every_slot_linked() { covers_all_slots = true; }

private:
  void extend_depths(int depth);

  // The jump target of each covered slot (the root's is itself); none for
  // slots outside the cover.
  std::vector<std::uint32_t> targets;
  // The depth of the target of a covered slot, by the slot's depth.
  std::vector<int> target_depths;
  bool covers_all_slots = false;
};

// The climbs read only covered slots, whose entries all exist, and insert
// nothing. They tell an observer each step they take: `climbed(slot,
// jumped)` as they leave `slot`, by its jump link or by a parent step, so
// that a caller can add up what lies on the way (the distances by length
// do). `Index` is TreeIndex, a parameter only so that this header, which
// tree_index.h includes, need not include it.

// A climb that nobody watches.
struct UnobservedClimb {
  void operator()(std::uint32_t, bool) const {}
};

// The ancestor of a covered slot at `depth`, `slot_depth` being the slot's
// own (the slot itself when they are equal), in O(log depth) steps. A link
// is taken whenever it does not go above `depth`, a parent step otherwise.
template <typename Index, typename Climbed = UnobservedClimb>
std::uint32_t ancestor_at_depth(const Index& index, std::uint32_t slot, int slot_depth, int depth,
                                Climbed&& climbed = Climbed()) {
  while (slot_depth > depth) {
    const int jump_depth = index.jumps.target_depth(slot_depth);
    if (jump_depth >= depth) {
      climbed(slot, true);
      slot = index.jumps.target(slot);
      slot_depth = jump_depth;
    } else {
      climbed(slot, false);
      slot = index.parent_slot(slot);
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
template <typename Index, typename Climbed = UnobservedClimb>
std::uint32_t common_ancestor_slot(const Index& index, std::uint32_t slot1, std::uint32_t slot2,
                                   Climbed&& climbed = Climbed()) {
  int depth1 = index.depth_at(slot1);
  int depth2 = index.depth_at(slot2);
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
      slot1 = index.parent_slot(slot1);
      slot2 = index.parent_slot(slot2);
    }
  }
  return slot1;
}

// The root's slot: the only covered slot that links to itself; none if the
// build covered nothing.
std::uint32_t covered_root(const TreeIndex& index);

}  // namespace dendrokit

#endif
