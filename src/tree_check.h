#ifndef DENDROKIT_TREE_CHECK_H
#define DENDROKIT_TREE_CHECK_H

// The check that tree_index() makes by default: the edge rows must form one
// tree below the root. The build has already found out whether they do
// (TreeIndex::is_tree); only an index that is no tree is read again, to
// name the first fault found. It may come from a build with `trees_only`,
// unwalked where faults 1 to 3 below are certain. Checked in this order:
//   1. the root is in no row (when there are rows);
//   2. an id is the child of more than one row, repeated rows included: the
//      first such id in row order, with all of its rows;
//   3. the root is the child of a row, with those rows;
//   4. rows the root does not reach: from the first such row, the parent
//      entries lead either round a cycle (named by an id on it, with the
//      rows of the cycle) or up to an id that is no child (named with the
//      rows it heads).
// Each fault is a QueryError. Reads the slots, parent entries, child lists
// and the order; inserts nothing.
#include "tree_index.h"

#include <cstddef>

namespace dendrokit {

void check_proper_tree(const TreeIndex& index, const int* parents, const int* children, std::size_t rows,
                       int root);

}  // namespace dendrokit

#endif
