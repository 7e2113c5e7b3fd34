/*
 * Answers common-ancestor, node-path and descendant queries for whole vectors of ids in one call.
 * An IdVector first brings the ids to R integers; each query sizes its result from them and
 * returns an empty one before the tree is opened. Otherwise it opens the handle once and fills the
 * result in order, with one InterruptCountdown for the whole loop, so that many short queries
 * together still lead to a check.
 */
#include "batch_queries.h"

#include "interrupts.h"
#include "tree_handle.h"
#include "tree_queries.h"

#include <algorithm>

namespace dendrokit {

namespace {

// The frame's coercion of a single id, applied to a whole vector. R's
// coercion may warn, and a warning may unwind (options(warn = 2)); going
// through unwindProtect turns that into a C++ exception.
SEXP coerce_to_integer(SEXP ids) {
  switch (TYPEOF(ids)) {
    case INTSXP:
      // No copy is made: the result is the caller's own vector, which must not be written to.
      return ids;
    case LGLSXP:
    case REALSXP:
    case CPLXSXP:
    case RAWSXP:
      return Rcpp::unwindProtect([&]() -> SEXP { return Rf_coerceVector(ids, INTSXP); });
    // NULL, lists and character vectors are refused here, although Rf_coerceVector() itself would
    // turn strings into integers.
    default:
      throw Rcpp::not_compatible("Not compatible with requested type: [type=%s; target=%s].",
                                 Rf_type2char(TYPEOF(ids)), Rf_type2char(INTSXP));
  }
}

// Walks the pairs of two vectors, recycling the shorter.
class PairCursor {
public:
  // An empty vector on either side gives no pairs, as in R's arithmetic. Lengths 2 and 3 give
  // three pairs, at positions (0,0), (1,1) and (0,2), with no warning about the uneven fit. Both
  // vectors are held by reference and must outlive the cursor.
  PairCursor(const IdVector& first, const IdVector& second)
      : first(first), second(second),
        count(first.size() == 0 || second.size() == 0 ? 0 : std::max(first.size(), second.size())) {}

  R_xlen_t size() const { return count; }
  int first_id() const { return first[first_at]; }
  int second_id() const { return second[second_at]; }
  void advance() {
    // Each position wraps on its own, so both stay valid even after the last pair.
    if (++first_at == first.size()) first_at = 0;
    if (++second_at == second.size()) second_at = 0;
  }

private:
  const IdVector& first;
  const IdVector& second;
  const R_xlen_t count;
  R_xlen_t first_at = 0;
  R_xlen_t second_at = 0;
};

}  // namespace

// Pointer and length come from the coerced vector, not from `ids`, which may be of another type.
IdVector::IdVector(SEXP ids) : held(coerce_to_integer(ids)), values(INTEGER(held)), length(Rf_xlength(held)) {}

SEXP mrca_pairs(SEXP tree, const IdVector& node1, const IdVector& node2) {
  PairCursor pairs(node1, node2);
  // The elements start out unset; the loop writes each one before the vector is returned.
  Rcpp::IntegerVector result(Rcpp::no_init(pairs.size()));
  if (pairs.size() == 0) return result;
  const TreeHandle handle(tree);
  InterruptCountdown work;
  int* out = result.begin();
  for (R_xlen_t i = 0; i < pairs.size(); ++i, pairs.advance()) {
    out[i] = common_ancestor(handle, pairs.first_id(), pairs.second_id(), work);
    work.step();
  }
  return result;
}

SEXP nodepath_pairs(SEXP tree, const IdVector& from, const IdVector& to) {
  PairCursor pairs(from, to);
  Rcpp::List result(pairs.size());
  if (pairs.size() == 0) return result;
  const TreeHandle handle(tree);
  const TreeAdjacency& index = open_index(handle);
  InterruptCountdown work;
  NodePath scratch;
  for (R_xlen_t i = 0; i < pairs.size(); ++i, pairs.advance()) {
    // The new vector goes straight into the protected list, before anything else can allocate and
    // set off R's garbage collector.
    SET_VECTOR_ELT(result, i, node_path_vector(index, pairs.first_id(), pairs.second_id(), scratch, work));
    work.step();
  }
  return result;
}

SEXP descendants_of_nodes(SEXP tree, const IdVector& nodes, int maxId) {
  Rcpp::List result(nodes.size());
  if (nodes.size() == 0) return result;
  const TreeHandle handle(tree);
  const TreeAdjacency& index = open_index(handle);
  InterruptCountdown work;
  for (R_xlen_t i = 0; i < nodes.size(); ++i) {
    SET_VECTOR_ELT(result, i, descendants_vector(index, nodes[i], maxId, work));
    work.step();
  }
  return result;
}

}  // namespace dendrokit
