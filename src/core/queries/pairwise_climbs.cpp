#include "core/queries/pairwise_climbs.h"

#include "core/common/errors.h"

#include <algorithm>
#include <cstdint>

namespace dendrokit {

int climb_to_common_ancestor(TreeIndex& index, int node1, int node2, InterruptCountdown& work) {
  // From two covered slots the level-by-level climb below would stop at the
  // common ancestor, having passed only ids with both entries and inserted
  // nothing: the links reach the same ancestor in O(log depth) steps.
  const std::uint32_t slot1 = index.slots.find(node1);
  const std::uint32_t slot2 = index.slots.find(node2);
  if (index.jumps.covers(slot1) && index.jumps.covers(slot2)) {
    return index.slots.id_of(common_ancestor_slot(index, slot1, slot2));
  }

  const int asked1 = node1;
  const int asked2 = node2;

  int depth1 = index.depth_of(node1);
  const int depth2 = index.depth_of(node2);
  for (; depth1 > depth2; --depth1) {
    node1 = index.parent_of(node1);
    work.step();
  }
  for (int climbing = depth2; climbing > depth1; --climbing) {
    node2 = index.parent_of(node2);
    work.step();
  }

  // Each side walks a function over the ids (an id without a parent entry is
  // given parent 0 as it is left), so each side's walk is a path into a
  // cycle. Every id a side has left holds a parent entry, so after more
  // steps than there are entries each side has repeated an id and is going
  // round its cycle; from then on both sides move in step round their cycles
  // and never meet unless they already have. Counting the entries afresh at
  // each step keeps the bound true while the walk inserts.
  std::size_t steps = 0;
  while (node1 != node2) {
    if (++steps > index.parent.size() + 1) stop_parent_cycle(asked1, asked2);
    node1 = index.parent_of(node1);
    node2 = index.parent_of(node2);
    work.step();
  }
  return node1;
}

void NodePath::write(int* out) const {
  int* const meeting_place = std::copy(from_side.begin(), from_side.end(), out);
  *meeting_place = meeting;
  std::reverse_copy(to_side.begin(), to_side.end(), meeting_place + 1);
}

void find_node_path(const TreeIndex& index, int from, int to, NodePath& path, InterruptCountdown& work) {
  path.from_side.clear();
  path.to_side.clear();
  const int* from_depth = index.find_depth(from);
  const int* to_depth = index.find_depth(to);
  if (from_depth == nullptr) stop_from_not_found(from);
  if (to_depth == nullptr) stop_to_not_found(to);

  // Each side's ids are kept until the climb has made every lookup and
  // raised every error; only then do they go into a result. The deeper
  // side climbs to the other's depth; depths are never negative, so their
  // difference does not overflow.
  const auto climb = [&](int& id, WalkBuffer<int>& side, int steps, void (*stop_no_parent)(int)) {
    for (; steps > 0; --steps) {
      const int* parent = index.find_parent(id);
      if (parent == nullptr) stop_no_parent(id);
      side.push_back(id);
      id = *parent;
      work.step();
    }
  };
  int from_id = from;
  int to_id = to;
  climb(from_id, path.from_side, *from_depth - *to_depth, stop_no_parent_ascending_from);
  climb(to_id, path.to_side, *to_depth - *from_depth, stop_no_parent_ascending_to);

  // Counted in 64 bits: the entry count plus 5 must not wrap.
  const long long step_bound = static_cast<long long>(index.depth.size()) + 5;
  long long steps = 0;
  while (from_id != to_id) {
    if (++steps > step_bound) stop_nodepath_not_converging();
    const int* from_parent = index.find_parent(from_id);
    const int* to_parent = index.find_parent(to_id);
    if (from_parent == nullptr || to_parent == nullptr) stop_root_without_convergence();
    path.from_side.push_back(from_id);
    path.to_side.push_back(to_id);
    from_id = *from_parent;
    to_id = *to_parent;
    work.step();
  }
  path.meeting = from_id;
}

}  // namespace dendrokit
