#ifndef DENDROKIT_TREE_QUERIES_H
#define DENDROKIT_TREE_QUERIES_H

// The pairwise queries: one answer for one pair of ids (or one node), with
// every effect on the index that the answer has. The call routines put them
// in R's frame one call at a time; the batch routines loop over them.
//
// common_ancestor (routine rcpp_getMRCA)
//   Checks, in order: equal ids answer at once, without opening the index
//   (no address test, nothing inserted); then the address test.
//   Reads and inserts: `depth` of both ids (get-or-insert, node1 first),
//   then `parent` of every id a side climbs from (get-or-insert).
//   Shortcut: when the build linked both ids to the root with jump links
//   (ids it reached whose parent entries lead to the root), the answer comes
//   from the links in O(log depth) lookups and nothing is inserted, as the
//   level-by-level climb would insert nothing there either.
//   Fails: a parent cycle that the two sides circle without meeting.
//
// find_node_path (routine rcpp_nodepathFast)
//   Reads only (find on `depth` and `parent`). Checks, in order: `from`
//   has a depth, `to` has a depth, the deeper side's climb finds parents
//   (2541, 2542), the lockstep climb stays within the entry count of
//   `depth` plus 5 (2543) and finds parents (2544).
//
// subtree walk (rcpp_getDescendantsFast, rcpp_getNonDescendantsFast, and
// the tips of a subtree, tips_vector): see subtree_walk.h.
#include <Rcpp.h>

#include "core/common/interrupts.h"
#include "core/queries/pairwise_climbs.h"
#include "r/tree_handle.h"

#include <cstddef>

namespace dendrokit {

// Opens the handle only for distinct ids, as the address test belongs after
// the equal-id answer.
int common_ancestor(const TreeHandle& handle, int node1, int node2, InterruptCountdown& work);

// The path as a new R vector; `scratch` is reused from call to call.
Rcpp::IntegerVector node_path_vector(const TreeIndex& index, int from, int to, NodePath& scratch,
                                     InterruptCountdown& work);

// The subtree walk's ids not above `maxId`, as a new R vector.
Rcpp::IntegerVector descendants_vector(const TreeIndex& index, int node, int maxId, InterruptCountdown& work);

// Of the subtree walk's ids not above `maxId`, those without children (the
// tips), in walk order, as a new R vector.
Rcpp::IntegerVector tips_vector(const TreeIndex& index, int node, int maxId, InterruptCountdown& work);

int rcpp_getMRCA(SEXP tree, int node1, int node2);
Rcpp::IntegerVector rcpp_nodepathFast(SEXP tree, int from, int to);
Rcpp::IntegerVector rcpp_getDescendantsFast(SEXP tree, int node, int maxId);
Rcpp::IntegerVector rcpp_getNonDescendantsFast(SEXP tree, int node, int maxId);

}  // namespace dendrokit

#endif
