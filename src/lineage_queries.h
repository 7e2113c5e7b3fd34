#ifndef DENDROKIT_LINEAGE_QUERIES_H
#define DENDROKIT_LINEAGE_QUERIES_H

// Queries about lines of descent, each over vectors of ids in one call:
// common ancestors of node sets, ancestry tests, ancestor lists, clade sizes
// and distances.
//
// What they share:
//   They answer for the ids in the tree: the ids that the jump links cover,
//   that is the root and every id it reaches, in an index where no id is the
//   child of more than one edge row. Any other id is refused with a
//   QueryError that names it and says why, checked in this order: an id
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
//
// rcpp_commonAncestorOfSets(tree, sets)
//   One ancestor per element of the list `sets` (anything but a list is
//   refused before the type test, not converted; each element is converted
//   to integer ids): the deepest node above all of its ids. Every id of a set is
//   checked before the set's answer is final, but the climbs stop once the
//   ancestor so far is the root. An empty set is refused (QueryError).
//
// rcpp_isAncestor(tree, ancestor, node)
//   TRUE where `ancestor` is `node` or above it: the deeper-or-equal side
//   climbs to the other's depth and the two slots are compared.
//
// rcpp_ancestors(tree, nodes)
//   For each node, the ids from its parent up to the root, one parent step
//   each; a list of integer vectors.
//
// rcpp_cladeSizes(tree, nodes, tipsOnly)
//   All ids are checked first; then the cached counts of tips (ids without
//   children) or of all nodes of each subtree, head included.
//
// rcpp_nodeDistances(tree, a, b, edge, edgeLength)
//   Edges on the path of each pair (depth of a plus depth of b less twice
//   the depth of their common ancestor); with `edgeLength` (not NULL), the
//   sum of the lengths on the path, added up from cached edge lengths and
//   jump-link sums as the climbs to the meeting node pass them (exact to an
//   ulp or two; lengths above the pair never enter it). `edge` and
//   `edgeLength`, the edge matrix the index was built from and one length
//   per row, are read only to compute that cache, when there are pairs and
//   the cache is empty, before the ids are checked: a length count other
//   than the row count is an error, a missing length on an edge of the tree
//   a QueryError naming its child.
#include <Rcpp.h>

namespace dendrokit {

Rcpp::IntegerVector rcpp_commonAncestorOfSets(SEXP tree, SEXP sets);
Rcpp::LogicalVector rcpp_isAncestor(SEXP tree, Rcpp::IntegerVector ancestor, Rcpp::IntegerVector node);
Rcpp::List rcpp_ancestors(SEXP tree, Rcpp::IntegerVector nodes);
Rcpp::IntegerVector rcpp_cladeSizes(SEXP tree, Rcpp::IntegerVector nodes, bool tipsOnly);
SEXP rcpp_nodeDistances(SEXP tree, Rcpp::IntegerVector a, Rcpp::IntegerVector b, SEXP edge, SEXP edgeLength);

}  // namespace dendrokit

#endif
