#ifndef DENDROKIT_LINEAGE_QUERIES_H
#define DENDROKIT_LINEAGE_QUERIES_H

// Queries about lines of descent, each over vectors of ids in one call. What
// they share is said here; each query's own contract stands next to its
// definition in lineage_queries.cpp.
//
//   They answer for the ids in the tree: the ids that the jump links cover,
//   that is the root and every id it reaches, in an index where no id is the
//   child of more than one edge row. Any other id is refused with a
//   Refusal that names it and says why, checked in this order: an id
//   with no entry in the index; an id that no edge row names (only the
//   common-ancestor query added it); an id the root does not reach; an id
//   with an id on its way up (itself included) that is the child of more
//   than one edge row, named in the message, whether or not the root
//   reaches the other rows. So no answer ever depends on what earlier
//   common-ancestor queries inserted, nor on the order of the rows.
//   Reads: the slots, `depth`, `parent`, the jump links and the child lists,
//   with find only; nothing is inserted into them. Clade sizes and distances
//   by length also read the clade cache (clade_cache.h), which they compute
//   on first use.
//   Checks, in order: the type test, the address test (once, before the
//   ids), then the ids in the order of the arguments' elements, pair by pair
//   where there are pairs (the first id of a pair first); the first refused
//   id ends the call.
//   Vectors of a pair are recycled to the longer length, like rep_len();
//   an empty one makes the answer empty.
//   Cost: O(log depth) lookups per id or pair through the jump links, except
//   for ancestor lists (one step per ancestor) and the first use of the
//   cache (one pass over the tree).
//   Frame: no random-number scope; a refusal reaches R with its kind.
#include <Rcpp.h>

#include "core/index/clade_cache.h"
#include "core/common/interrupts.h"
#include "core/index/tree_index.h"

namespace dendrokit {

// The clade cache with its root distances (or, for `CachedLengths::edges`,
// the length of the edge above each slot only), computed from `edge` (the
// edge matrix the index was built from) and `edgeLength` (one length per
// row) if it has none yet: a length count other than the row count, or a
// matrix without a child column, is an error.
enum class CachedLengths { edges, root_distances };
const CladeCache& lengths_from_rows(TreeIndex& index, SEXP edge, SEXP edgeLength, InterruptCountdown& work,
                                    CachedLengths wanted = CachedLengths::root_distances);

Rcpp::IntegerVector rcpp_getMRCAOfSets(SEXP tree, SEXP sets);
Rcpp::LogicalVector rcpp_getAncestryOfPairs(SEXP tree, Rcpp::IntegerVector ancestor, Rcpp::IntegerVector node);
Rcpp::List rcpp_getAncestors(SEXP tree, Rcpp::IntegerVector nodes);
Rcpp::IntegerVector rcpp_getCladeSizes(SEXP tree, Rcpp::IntegerVector nodes, bool tipsOnly);
SEXP rcpp_getNodeDistances(SEXP tree, Rcpp::IntegerVector a, Rcpp::IntegerVector b, SEXP edge, SEXP edgeLength);
SEXP rcpp_getNodeDepths(SEXP tree, Rcpp::IntegerVector nodes, SEXP edge, SEXP edgeLength);
Rcpp::LogicalVector rcpp_isMonophyletic(SEXP tree, SEXP sets);
Rcpp::List rcpp_getChildren(SEXP tree, Rcpp::IntegerVector nodes);
Rcpp::IntegerVector rcpp_getParents(SEXP tree, Rcpp::IntegerVector nodes);

}  // namespace dendrokit

#endif
