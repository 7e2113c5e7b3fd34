#ifndef DENDROKIT_EDGE_ROWS_CHECK_H
#define DENDROKIT_EDGE_ROWS_CHECK_H

// The one finder of edge rows that form no tree below a root, for every
// function that needs a tree: tree_index() (when its build found the rows
// are no tree), as_phylo() and write_tree(). Names the first fault, as a
// Refusal of its own kind, checked in this order:
//   1. the root is in no row (when there are rows);
//   2. an id is the child of more than one row, repeated rows included: the
//      first such id in row order, with all of its rows;
//   3. the root is the child of a row, with those rows;
//   4. rows the root does not reach: from the first such row, the parent
//      entries lead either round a cycle (named by an id on it, with the
//      rows of the cycle) or up to an id that is no child (named with the
//      rows it heads).
// Returns when the rows form a tree below the root. It reads the rows
// again, in time and memory linear in them: callers that know the rows
// form a tree (a build that walked every row once) do not call it, so it
// costs nothing there.
#include "core/edges/edge_list_walk.h"
#include "core/common/interrupts.h"

#include <cstddef>

namespace dendrokit {

// `tree` is the EdgeListTree of the same rows.
void check_rows_form_tree(const EdgeListTree& tree, const int* parents, const int* children, std::size_t rows,
                          int root, InterruptCountdown& work);

void check_rows_form_tree(const int* parents, const int* children, std::size_t rows, int root,
                          InterruptCountdown& work);

}  // namespace dendrokit

#endif
