#ifndef DENDROKIT_TREE_BUILD_H
#define DENDROKIT_TREE_BUILD_H

#include "core/common/interrupts.h"
#include "core/index/tree_index.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace dendrokit {

// Builds the index of `rows` edge rows whose parent and child ids stand in
// `parents` and `children`, with its depths taken from `root`. A cycle of
// child lists reachable from the root is an error. With `trees_only`, rows
// in which an id has two parent rows, or the root one, are only read into
// the slots, parent entries and child lists, not walked, and no cycle is
// sought: such rows are no tree, which check_rows_form_tree names from the
// rows alone.
std::unique_ptr<TreeIndex> build_tree_index(const int* parents, const int* children, std::size_t rows, int root,
                                            InterruptCountdown& work, bool trees_only = false);

// The index of edge rows that list a tree parent first, null for other
// rows: over ids that fill one range, the root the child of no row, every
// other id the child of exactly one row, and each parent the root or the
// child of an earlier row. The reader's rows, in ape's numbering and in
// pre-order, are such rows, and so are ape's "cladewise" phylo objects. One
// pass checks the rows, two more index them (preorder_build.cpp);
// build_tree_index tries it first.
std::unique_ptr<TreeIndex> build_checked_parent_first_tree_index(const int* parents, const int* children,
                                                                 std::size_t rows, int root, InterruptCountdown& work);

// The index of rows that list a tree parent first over the ids
// 1..rows + 1, as build_tree_index builds it but without the check that
// they do: the readers' numbering (ParsedTree::id_of) guarantees it.
std::unique_ptr<TreeIndex> build_parent_first_tree_index(const int* parents, const int* children, std::size_t rows,
                                                         int root, InterruptCountdown& work);

// A tree over the ids 1..count, given in the order its index has
// (tree_order.h), rank by rank: each node's id, the number of nodes of its
// subtree (itself included), its depth and its parent's rank (read from
// rank 1 on; rank 0 is the root).
struct RankedTree {
  const int* ids;
  const std::uint32_t* sizes;
  const std::uint32_t* depths;
  const std::uint32_t* parent_ranks;
  std::uint32_t count;
};

// The index of `tree`, as build_tree_index builds it from any rows that
// list its edges: a cut knows its result in that order, and so need not
// derive it from the rows.
std::unique_ptr<TreeIndex> build_ranked_tree_index(const RankedTree& tree, InterruptCountdown& work);

}  // namespace dendrokit

#endif
