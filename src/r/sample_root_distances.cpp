/*
 * Gives each pre-order rank its distance from the root by adding edge lengths downwards in one
 * pass. The overloads for R's matrix and for a file's rows check their source, then pass plain
 * arrays to the first one.
 */
#include "r/sample_root_distances.h"

#include "core/common/refusals.h"

#include <string>

namespace dendrokit {

const std::vector<double>& RootDistances::of(const TreeIndex& index, const PreorderTips& tree, const int* children,
                                             const double* lengths, std::size_t rows) {
  // A slot that no row names as a child keeps length 0; if several rows name it, the last one
  // counts.
  above.assign(index.slots.size(), 0);
  for (std::size_t row = 0; row < rows; ++row) {
    const std::uint32_t slot = index.slots.find(children[row]);
    if (slot < above.size()) above[slot] = lengths[row];
  }
  distances.assign(tree.rank_count, 0);
  open.clear();
  // With range ends 5, 4, 3, 4, 5 and lengths 2, 1, 3, 4 above ranks 1 to 4, the distances are 0,
  // 2, 3, 5, 4: at rank 4, ranks 3 and 1 are closed and the root is on top again.
  for (std::uint32_t rank = 0; rank < tree.rank_count; ++rank) {
    while (!open.empty() && tree.range_ends[open.back()] <= rank) open.pop_back();
    if (!open.empty()) distances[rank] = distances[open.back()] + above[index.order.slot_at(rank)];
    open.push_back(rank);
  }
  return distances;
}

const std::vector<double>& RootDistances::of(const TreeIndex& index, const PreorderTips& tree, SEXP edge,
                                             SEXP lengths, R_xlen_t number) {
  if (!Rf_isMatrix(edge) || TYPEOF(edge) != INTSXP || Rf_ncols(edge) < 2) {
    Rcpp::stop("the edge matrix of tree %d is not an integer matrix of two columns", static_cast<int>(number + 1));
  }
  const R_xlen_t rows = Rf_nrows(edge);
  if (TYPEOF(lengths) != REALSXP || XLENGTH(lengths) != rows) {
    Rcpp::stop("tree %d has not one length per edge row", static_cast<int>(number + 1));
  }
  // R stores matrices by column, so the child column starts `rows` integers in.
  return of(index, tree, INTEGER(edge) + rows, REAL(lengths), static_cast<std::size_t>(rows));
}

const std::vector<double>& RootDistances::of(const SampledTree& tree, std::size_t number) {
  if (tree.lengths == nullptr) {
    stop_sample_refused("tree " + std::to_string(number + 1) + " has no edge lengths: heights and ages need them");
  }
  return of(*tree.index, tree.preorder, tree.children, tree.lengths, tree.rows);
}

}  // namespace dendrokit
