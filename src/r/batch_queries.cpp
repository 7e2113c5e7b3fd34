/*
 * Answers whole vectors of node queries against one tree handle, opening its index at most once
 * per batch. Ids become integers through IdVector, and each pair or node then fills its own place
 * in a preallocated result. The two pair routines try the ranked tree first and fall back to the
 * pairwise query for a pair it does not cover; the two node routines share one loop that differs
 * only in the function called per node. One interrupt countdown runs through each batch.
 */
#include "r/batch_queries.h"

#include "core/common/interrupts.h"
#include "r/r_vectors.h"
#include "core/index/ranked_tree.h"
#include "r/recycled_pairs.h"
#include "r/tree_handle.h"
#include "r/tree_queries.h"

namespace dendrokit {

namespace {

// The frame's coercion of a single id, applied to a whole vector. R's
// coercion may warn, and a warning may unwind (options(warn = 2)); going
// through unwindProtect turns that into a C++ exception.
SEXP coerce_to_integer(SEXP ids) {
  // Real ids lose their fraction, so 2.9 becomes 2. Character vectors are refused here, although R
  // itself could coerce them.
  switch (TYPEOF(ids)) {
    case INTSXP:
      return ids;
    case LGLSXP:
    case REALSXP:
    case CPLXSXP:
    case RAWSXP:
      return Rcpp::unwindProtect([&]() -> SEXP { return Rf_coerceVector(ids, INTSXP); });
    default:
      throw Rcpp::not_compatible("Not compatible with requested type: [type=%s; target=%s].",
                                 Rf_type2char(TYPEOF(ids)), Rf_type2char(INTSXP));
  }
}

}  // namespace

// Members initialise in declaration order: `held` must own the converted vector before `values`
// points into it, and it keeps that vector from garbage collection while the pointer is in use.
IdVector::IdVector(SEXP ids) : held(coerce_to_integer(ids)), values(INTEGER(held)), length(Rf_xlength(held)) {}

SEXP rcpp_getMRCAOfPairs(SEXP tree, const IdVector& node1, const IdVector& node2) {
  const R_xlen_t count = pair_count(node1.size(), node2.size());
  Rcpp::IntegerVector result(Rcpp::no_init(count));
  if (count == 0) return result;
  const TreeHandle handle(tree);
  InterruptCountdown work;
  int* out = result.begin();
  // Opened at the first pair of distinct ids, where the pairwise query
  // makes its address test.
  const TreeIndex* index = nullptr;
  const RankedTree* ranked = nullptr;
  // `i` is the place in the result, the other two index the id vectors: sizes 4 and 2 give (0,0),
  // (1,1), (2,0), (3,1).
  for_each_pair(node1.size(), node2.size(), [&](R_xlen_t i, R_xlen_t first, R_xlen_t second) {
    const int id1 = node1[first];
    const int id2 = node2[second];
    if (id1 != id2 && index == nullptr) {
      TreeIndex& opened = open_index(handle);
      ranked = ranked_tree_for(opened, count, work);
      index = &opened;
    }
    // Still null while every pair so far had equal ids, and also where ranked_tree_for gave no
    // ranked tree.
    if (ranked != nullptr) {
      const std::uint32_t slot1 = index->slots.find(id1);
      const std::uint32_t slot2 = index->slots.find(id2);
      if (ranked->covers(slot1) && ranked->covers(slot2)) {
        out[i] = ranked->id_at(ranked->common_ancestor(ranked->rank(slot1), ranked->rank(slot2)));
        work.step();
        // Leaves only the lambda, so the loop goes on to the next pair.
        return;
      }
    }
    // Takes the handle rather than `index`, which may still be null here.
    out[i] = common_ancestor(handle, id1, id2, work);
    work.step();
  });
  return result;
}

SEXP rcpp_getNodePathsOfPairs(SEXP tree, const IdVector& from, const IdVector& to) {
  const R_xlen_t count = pair_count(from.size(), to.size());
  Rcpp::List result = new_list(count);
  if (count == 0) return result;
  const TreeHandle handle(tree);
  // Opened before the loop, so here even a batch of equal ids opens the index.
  TreeIndex& index = open_index(handle);
  InterruptCountdown work;
  const RankedTree* ranked = ranked_tree_for(index, count, work);
  NodePath scratch;
  for_each_pair(from.size(), to.size(), [&](R_xlen_t i, R_xlen_t first, R_xlen_t second) {
    const int from_id = from[first];
    const int to_id = to[second];
    if (ranked != nullptr) {
      const std::uint32_t from_slot = index.slots.find(from_id);
      const std::uint32_t to_slot = index.slots.find(to_id);
      if (ranked->covers(from_slot) && ranked->covers(to_slot)) {
        const std::uint32_t from_rank = ranked->rank(from_slot);
        const std::uint32_t to_rank = ranked->rank(to_slot);
        const std::uint32_t meeting = ranked->common_ancestor(from_rank, to_rank);
        const std::size_t size = ranked->path_size(from_rank, to_rank, meeting);
        SEXP path = allocate_vector(INTSXP, static_cast<R_xlen_t>(size));
        // Stored in the protected list at once, before another allocation could collect the new
        // vector.
        SET_VECTOR_ELT(result, i, path);
        ranked->write_path(from_rank, to_rank, meeting, INTEGER(path));
        // Charged by path length, so a few very long paths count towards an interrupt check as
        // many short ones do.
        work.add(size);
        return;
      }
    }
    SET_VECTOR_ELT(result, i, node_path_vector(index, from_id, to_id, scratch, work));
    work.step();
  });
  return result;
}

namespace {

// One subtree answer per node, as `subtree_vector` gives it.
template <typename SubtreeVector>
SEXP subtrees_of_nodes(SEXP tree, const IdVector& nodes, int maxId, SubtreeVector subtree_vector) {
  Rcpp::List result = new_list(nodes.size());
  if (nodes.size() == 0) return result;
  const TreeHandle handle(tree);
  const TreeIndex& index = open_index(handle);
  InterruptCountdown work;
  for (R_xlen_t i = 0; i < nodes.size(); ++i) {
    // A repeated node is walked again, and its answer is a separate list element.
    SET_VECTOR_ELT(result, i, subtree_vector(index, nodes[i], maxId, work));
    work.step();
  }
  return result;
}

}  // namespace

SEXP rcpp_getDescendantsOfNodes(SEXP tree, const IdVector& nodes, int maxId) {
  return subtrees_of_nodes(tree, nodes, maxId, descendants_vector);
}

SEXP rcpp_getTipsOfNodes(SEXP tree, const IdVector& nodes, int maxId) {
  return subtrees_of_nodes(tree, nodes, maxId, tips_vector);
}

}  // namespace dendrokit
