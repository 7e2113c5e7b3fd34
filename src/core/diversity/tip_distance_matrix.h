#ifndef DENDROKIT_TIP_DISTANCE_MATRIX_H
#define DENDROKIT_TIP_DISTANCE_MATRIX_H

// The distances between every pair of k tips, from the subtree they induce
// (community_subtree.h): each node of two children or more is the common
// ancestor of exactly the pairs of tips below two different children, and
// the tips below one node are a range of the tips in order, so the matrix
// is filled block by block, each entry in a few operations: the paired sum
// of the two tips' root distances less twice the node's, which is the
// answer when the cache's error bound proves its rounding, and is otherwise
// added exactly edge by edge (path_length), as every distance by length is.
// O(k^2) time; distinct tips are written straight to their places, and
// tips given more than once through a second matrix, of the distinct tips,
// from which the caller's order is gathered.
#include "core/common/interrupts.h"
#include "core/diversity/community_subtree.h"
#include "core/index/tree_index.h"

#include <cstddef>
#include <cstdint>

namespace dendrokit {

// Into `out` (k x k, by columns): entry (i, j) is the distance between the
// tips whose places among the subtree's tips in order are `tip_places[i]`
// and `tip_places[j]`.
void tip_distance_matrix(const TreeIndex& index, const RankedLengths& tree, const CommunitySubtree& subtree,
                         const std::uint32_t* tip_places, std::size_t k, double* out, InterruptCountdown& work);

}  // namespace dendrokit

#endif
