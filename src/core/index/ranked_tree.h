#ifndef DENDROKIT_RANKED_TREE_H
#define DENDROKIT_RANKED_TREE_H

// The covered tree (the slots the jump links cover: reached from the root
// once each, with parent entries that lead back to it) numbered depth-first
// with each node's largest child first. In that order:
// - the common ancestor of two nodes is the parent of the shallowest node
//   numbered after the first and up to the second, a range minimum over the
//   depths, found in constant time;
// - a node's parent is most often the rank just before it (it is, unless
//   the node is not its parent's largest child, which happens O(log n) times
//   on any path to the root), so climbs read memory almost in sequence.
//
// Answers agree with the level-by-level queries for covered ids: the common
// ancestor is the meeting node of the two climbs, and the path is the one
// the node-path query joins, and nothing is inserted. Built on demand by the
// batch routines, since it takes about 20 bytes per covered node and one
// walk over the tree.
#include "core/common/interrupts.h"
#include "core/index/range_minimum.h"
#include "core/index/tree_index.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace dendrokit {

class RankedTree {
public:
  RankedTree(const TreeIndex& index, InterruptCountdown& work);

  bool covers(std::uint32_t slot) const { return slot < rank_of_slot.size() && rank_of_slot[slot] != none; }
  std::uint32_t rank(std::uint32_t slot) const { return rank_of_slot[slot]; }
  void prefetch_rank(std::uint32_t slot) const { __builtin_prefetch(rank_of_slot.data() + slot); }
  int id_at(std::uint32_t rank) const { return id_by_rank[rank]; }
  int depth_at(std::uint32_t rank) const { return depths.value(rank); }

  // The rank of the common ancestor of two ranks.
  std::uint32_t common_ancestor(std::uint32_t rank1, std::uint32_t rank2) const {
    if (rank1 == rank2) return rank1;
    return parent_rank[child_of_common_ancestor(rank1, rank2)];
  }
  // For two distinct ranks, the rank of a child of their common ancestor:
  // the shallowest rank after the first of them up to the second.
  std::uint32_t child_of_common_ancestor(std::uint32_t rank1, std::uint32_t rank2) const {
    if (rank1 > rank2) std::swap(rank1, rank2);
    return depths.position_of_minimum(rank1 + 1, rank2);
  }
  // Asks for the memory that child_of_common_ancestor(rank1, rank2) reads.
  void prefetch_common_ancestor(std::uint32_t rank1, std::uint32_t rank2) const {
    if (rank1 > rank2) std::swap(rank1, rank2);
    if (rank1 != rank2) depths.prefetch(rank1 + 1, rank2);
  }
  std::size_t rank_count() const { return id_by_rank.size(); }
  // The rank of the parent of a rank; none for the root.
  std::uint32_t parent_at(std::uint32_t rank) const { return parent_rank[rank]; }

  // The node path between two ranks: its length, and the path written out.
  std::size_t path_size(std::uint32_t from, std::uint32_t to, std::uint32_t meeting) const {
    return static_cast<std::size_t>(depth_at(from) - depth_at(meeting)) + (depth_at(to) - depth_at(meeting)) + 1;
  }
  // `from` up to the meeting node, then down to `to`; `out` holds
  // path_size() ids.
  void write_path(std::uint32_t from, std::uint32_t to, std::uint32_t meeting, int* out) const;

private:
  // The rank of each covered slot in this order; none for other slots.
  LargeVector<std::uint32_t> rank_of_slot;
  // The id of each rank.
  LargeVector<int> id_by_rank;
  // The rank of the parent of each rank; none for the root.
  LargeVector<std::uint32_t> parent_rank;
  // The depth of each rank, with its range minima.
  RangeMinimum depths;
};

// The ranked tree of an index, made the first time a batch of `queries` is
// large enough to repay the walks over the tree that make it (about as long
// as a few hundred lookups per node would take with the level-by-level
// climbs), and kept for every later batch; null until then.
const RankedTree* ranked_tree_for(TreeIndex& index, std::size_t queries, InterruptCountdown& work);

}  // namespace dendrokit

#endif
