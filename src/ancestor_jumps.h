#ifndef DENDROKIT_ANCESTOR_JUMPS_H
#define DENDROKIT_ANCESTOR_JUMPS_H

// The jump links of the covered slots (see the glossary in tree_index.h),
// and the climbs that take them. The parent and depth entries of covered
// slots, which nothing changes after the build, form one tree; each covered
// slot links to an ancestor chosen, as in Myers' skew-binary scheme, from its
// depth alone: two slots of equal depth link to ancestors of equal depth, and
// that depth comes from a small table instead of another load from the slot's
// own entries. A climb then takes O(log depth) steps instead of one per level.
#include "slot_columns.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dendrokit {

struct TreeIndex;

class AncestorJumps {
public:
  // Whether the build linked the tree at all: not when an id is the child of
  // more than one row.
  bool linked() const { return !targets.empty(); }
  bool covers(std::uint32_t slot) const { return slot < targets.size() && targets[slot] != none; }
  std::uint32_t target(std::uint32_t slot) const { return targets[slot]; }
  // The depth of the target of a covered slot at `depth`.
  int target_depth(int depth) const { return target_depths[depth]; }

  // Room for `slots` slots, none covered; then the root, then each child
  // after its parent.
  void reset(std::size_t slots);
  void link_root(std::uint32_t root) { targets[root] = root; }
  void link_child(std::uint32_t child, std::uint32_t parent, int child_depth);
  // Or, for a build that finds the targets itself, link_to(slot, target)
  // with a target at target_depth(depth), once the depths up to `depth` are
  // known to the table.
  void know_depth(int depth);
  void link_to(std::uint32_t slot, std::uint32_t target) { targets[slot] = target; }

private:
  // The jump target of each covered slot (the root's is itself); none for
  // slots outside the cover.
  std::vector<std::uint32_t> targets;
  // The depth of the target of a covered slot, by the slot's depth.
  std::vector<int> target_depths;
};

// The climbs read only covered slots, whose entries all exist, and insert
// nothing.

// The ancestor of a covered slot at `depth`, `slot_depth` being the slot's
// own (the slot itself when they are equal), in O(log depth) steps.
std::uint32_t ancestor_at_depth(const TreeIndex& index, std::uint32_t slot, int slot_depth, int depth);

// The root's slot: the only covered slot that links to itself; none if the
// build covered nothing.
std::uint32_t covered_root(const TreeIndex& index);

// The common ancestor of two covered slots, in O(log depth) steps.
std::uint32_t common_ancestor_slot(const TreeIndex& index, std::uint32_t slot1, std::uint32_t slot2);

}  // namespace dendrokit

#endif
