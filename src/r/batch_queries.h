#ifndef DENDROKIT_BATCH_QUERIES_H
#define DENDROKIT_BATCH_QUERIES_H

// Many pairwise queries in one call. Each batch answers exactly as a loop of
// the pairwise routine over its pairs would, in order: the same answers,
// the same entries inserted by common ancestors, and at the first failing
// pair the same error, after the pairs before it have had their effects.
//
// Pairs: two id vectors are recycled to the longer length, the shorter
// from its start again; with an empty vector there are no pairs, and the
// call returns an empty result without looking at anything else, as a loop
// of no iterations would.
//
// Checks, in order: the ids are converted (the last vector first); then,
// only if there is a pair (or node), the handle's type test; then, per pair,
// what the pairwise query checks. Long batches check for interrupts between
// and inside pairs; an interrupt unwinds the native frames and leaves the
// index as the pairs done so far left it.
#include <Rcpp.h>

namespace dendrokit {

// Node ids as the batch routines take them: an integer vector is used in
// place; a logical, double, complex or raw vector is coerced as a single id
// is, by R's coercion to integer (which warns once for the whole vector
// where values fall outside the integer range); any other type fails as a
// single id of that type does.
class IdVector {
public:
  explicit IdVector(SEXP ids);

  R_xlen_t size() const { return length; }
  int operator[](R_xlen_t i) const { return values[i]; }

private:
  Rcpp::RObject held;
  const int* values;
  R_xlen_t length;
};

// rcpp_getMRCAOfPairs: the common ancestor of each pair, as an integer vector.
// Reads and inserts what each pairwise common ancestor does.
SEXP rcpp_getMRCAOfPairs(SEXP tree, const IdVector& node1, const IdVector& node2);

// rcpp_getNodePathsOfPairs: the node path of each pair, as a list of integer vectors.
// Reads only.
SEXP rcpp_getNodePathsOfPairs(SEXP tree, const IdVector& from, const IdVector& to);

// rcpp_getDescendantsOfNodes: the descendants of each node not above `maxId`, as
// a list of integer vectors. Reads only `children`.
SEXP rcpp_getDescendantsOfNodes(SEXP tree, const IdVector& nodes, int maxId);

// rcpp_getTipsOfNodes: of the descendants of each node not above `maxId`,
// those without children, in the same order, as a list of integer vectors.
// Reads only `children` and the order; inserts nothing. Checks, in order:
// with no node, none (an empty list); otherwise `maxId` is converted, then
// the nodes; then the handle's type test; then, per node, what the
// descendant walk checks (a cycle below it, a walk too large).
SEXP rcpp_getTipsOfNodes(SEXP tree, const IdVector& nodes, int maxId);

}  // namespace dendrokit

#endif
