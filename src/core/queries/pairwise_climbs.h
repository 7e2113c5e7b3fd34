#ifndef DENDROKIT_PAIRWISE_CLIMBS_H
#define DENDROKIT_PAIRWISE_CLIMBS_H

// The climbs that answer for one pair of ids, up the parent entries of an
// index: to their common ancestor, and along the path between them. What
// each reads, inserts and checks, in order, is written with the routines
// that call them (r/tree_queries.h).
#include "core/common/interrupts.h"
#include "core/index/tree_index.h"
#include "core/queries/walk_buffer.h"

#include <cstddef>

namespace dendrokit {

// The common ancestor of two distinct ids: by the jump links when both are
// covered, else level by level, inserting parent entries as it goes.
int climb_to_common_ancestor(TreeIndex& index, int node1, int node2, InterruptCountdown& work);

// A path as two climbs: each side's ids from its end up to, not including,
// the meeting node.
struct NodePath {
  WalkBuffer<int> from_side;
  WalkBuffer<int> to_side;
  int meeting = 0;

  std::size_t size() const { return from_side.size() + to_side.size() + 1; }
  // `from`, its side up to the meeting node, then the to side downward.
  void write(int* out) const;
};

// Fills `path` (emptied first) with the path from `from` to `to`.
void find_node_path(const TreeIndex& index, int from, int to, NodePath& path, InterruptCountdown& work);

}  // namespace dendrokit

#endif
