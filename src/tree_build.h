#ifndef DENDROKIT_TREE_BUILD_H
#define DENDROKIT_TREE_BUILD_H

#include "interrupts.h"
#include "tree_index.h"

#include <cstddef>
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

// The index of rows that list a tree parent first over the ids
// 1..rows + 1, as build_tree_index builds it but without the check that
// they do: the readers' numbering (ParsedTree::id_of) and a cut's
// construction (induced_subtree.h) guarantee it.
std::unique_ptr<TreeIndex> build_parent_first_tree_index(const int* parents, const int* children, std::size_t rows,
                                                         int root, InterruptCountdown& work);

}  // namespace dendrokit

#endif
