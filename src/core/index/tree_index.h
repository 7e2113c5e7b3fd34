#ifndef DENDROKIT_TREE_INDEX_H
#define DENDROKIT_TREE_INDEX_H

// The index of one tree, and the vocabulary of every native file:
//   id       a node id as R gives it: any int, NA, 0 and negatives included.
//   slot     the index's own number for an id (slot_columns.h); every id
//            with an entry anywhere has one, and all arrays are by slot.
//   entry    a value an id holds in `parent` or `depth`, or a non-empty
//            child list; a slot without one holds nothing there.
//   inserted an entry that the pairwise common-ancestor query added
//            (get-or-insert) for an id it did not find; it stays for the
//            life of the index. Nothing else writes after the build.
//   order    the pre-order walk from the root, each slot's children last
//            row first (tree_order.h); rank: a slot's place in it.
//   cover    the slots whose way up is one tree: the root and each slot
//            reached from a covered parent through one child-list entry
//            only, whose parent entry is that parent (ancestor_jumps.h).
//
// Which engine answers a common ancestor:
// - two equal ids: the id itself, before the index is opened;
// - a batch large enough (batch_queries.cpp), two covered slots: the ranked
//   tree's range minimum (ranked_tree.h), which numbers the cover largest
//   child first so that node paths climb through memory almost in order;
// - otherwise two covered slots: the jump links (ancestor_jumps.h);
// - anything else: the level-by-level climb of the pairwise query
//   (tree_queries.cpp), which inserts what it does not find.
// All give the same answer where they overlap.
#include "core/index/ancestor_jumps.h"
#include "core/index/clade_cache.h"
#include "core/index/slot_columns.h"
#include "core/index/tree_order.h"

#include <boost/container/small_vector.hpp>

#include <cstdint>
#include <memory>

namespace dendrokit {

class RankedTree;

struct TreeIndex {
  // The slot of each id.
  NodeSlots slots;
  // The child slots of each slot, in row order, repeats included; released
  // when the order gives them back.
  ChildLists children;
  // The parent id of each slot, from the last row naming it as child; no
  // entry for the root and ids no row names as child, unless inserted.
  SlotValueMap parent;
  // The depth of each reached slot (edges from the root; the longest path
  // where paths differ); no entry for ids the root does not reach, unless
  // inserted.
  SlotValueMap depth;
  // The jump link of each covered slot.
  AncestorJumps jumps;
  // The rank of each slot in the order, and the range its walk takes.
  TreeOrder order;
  // Made by the batch routines when first worth it; shared_ptr, so that the
  // index can be destroyed where RankedTree is an incomplete type.
  std::shared_ptr<const RankedTree> ranked_tree;
  // Filled by the queries that need subtree totals, on first use.
  CladeCache clade_cache;
  // Whether the edge rows form one tree below the root: the root is the
  // child of no row, every other id of the rows the child of exactly one,
  // and the root reaches every row. The breadth-first build tells this at
  // no cost: it runs exactly when no id has two parent rows and the root
  // none, and then reaches every row unless some lie outside the tree.
  bool is_tree = false;

  const int* find_parent(int id) const { return parent.find(slots.find(id)); }
  const int* find_depth(int id) const { return depth.find(slots.find(id)); }

  // get-or-insert: the returned reference lasts until the next insertion.
  int& parent_of(int id) { return parent.get_or_insert(slots.find_or_add(id)); }
  int& depth_of(int id) { return depth.get_or_insert(slots.find_or_add(id)); }

  // For covered slots, whose entries exist.
  int depth_at(std::uint32_t slot) const { return *depth.find(slot); }
  std::uint32_t parent_slot(std::uint32_t slot) const { return slots.find(*parent.find(slot)); }

  bool has_children(std::uint32_t slot) const {
    if (children.stored()) {
      const ChildList list = children.find(slot);
      return list.first != list.last;
    }
    return order.contains(slot) && order.subtree_end(slot) > order.rank(slot) + 1;
  }

  // Calls `visit(child)` for each entry of the child list of `slot`, in row
  // order. Without stored lists every row is in the order, below a ranked
  // parent, and each list is the chain of the parent's children in rank
  // order: rank + 1, then the end of that child's range, and so on up to the
  // parent's own end. The walk takes them last row first, so the rows run
  // the other way.
  template <typename Visit>
  void for_each_child(std::uint32_t slot, Visit visit) const {
    if (children.stored()) {
      const ChildList list = children.find(slot);
      for (const std::uint32_t* child = list.first; child != list.last; ++child) visit(*child);
      return;
    }
    if (!order.contains(slot)) return;
    const std::uint32_t end = order.subtree_end(slot);
    boost::container::small_vector<std::uint32_t, 8> last_row_first;
    for (std::uint32_t rank = order.rank(slot) + 1; rank < end; rank = order.end_at(rank)) {
      last_row_first.push_back(order.slot_at(rank));
    }
    for (auto child = last_row_first.rbegin(); child != last_row_first.rend(); ++child) visit(*child);
  }
};

}  // namespace dendrokit

#endif
