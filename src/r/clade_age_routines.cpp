#include "r/clade_age_routines.h"

#include "core/common/refusals.h"
#include "core/index/ancestor_jumps.h"
#include "core/summaries/clade_table.h"
#include "r/r_vectors.h"
#include "r/sample_preorders.h"
#include "core/summaries/split_distances.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace dendrokit {

namespace {

// The root distance of each rank of a tree, by the lengths of its edge rows
// (each row's child id and length): each rank's parent is the last rank
// still open above it.
void root_distances(const TreeIndex& index, const PreorderTips& tree, const int* children, const double* lengths,
                    std::size_t rows, std::vector<double>& distances) {
  std::vector<double> above(index.slots.size(), 0);
  for (std::size_t row = 0; row < rows; ++row) {
    const std::uint32_t slot = index.slots.find(children[row]);
    if (slot < above.size()) above[slot] = lengths[row];
  }
  distances.assign(tree.rank_count, 0);
  std::vector<std::uint32_t> open;
  for (std::uint32_t rank = 0; rank < tree.rank_count; ++rank) {
    while (!open.empty() && tree.range_ends[open.back()] <= rank) open.pop_back();
    if (!open.empty()) distances[rank] = distances[open.back()] + above[index.order.slot_at(rank)];
    open.push_back(rank);
  }
}

// The same, by a tree's R edge matrix and lengths (`number` names it in the
// refusals).
void root_distances(const TreeIndex& index, const PreorderTips& tree, SEXP edge, SEXP lengths, R_xlen_t number,
                    std::vector<double>& distances) {
  if (!Rf_isMatrix(edge) || TYPEOF(edge) != INTSXP || Rf_ncols(edge) < 2) {
    Rcpp::stop("the edge matrix of tree %d is not an integer matrix of two columns", static_cast<int>(number + 1));
  }
  const R_xlen_t rows = Rf_nrows(edge);
  if (TYPEOF(lengths) != REALSXP || XLENGTH(lengths) != rows) {
    Rcpp::stop("tree %d has not one length per edge row", static_cast<int>(number + 1));
  }
  root_distances(index, tree, INTEGER(edge) + rows, REAL(lengths), static_cast<std::size_t>(rows), distances);
}

}  // namespace

SEXP rcpp_cladeCredibility(SEXP trees, SEXP codes, SEXP collide) {
  const bool colliding = flag_of(collide, "collide");
  SampleTrees sample(trees, codes);
  InterruptCountdown work;
  CladeTable table(sample.tip_count(), true, keys_of(colliding));
  TreeClades clades;
  sample.for_each([&](std::size_t, const SampledTree& tree) {
    const std::vector<std::uint32_t>& entries = table.enter(tree.preorder, true, work);
    std::vector<std::uint32_t> kept;
    for (const std::uint32_t entry : entries) {
      if (listed(table, entry)) kept.push_back(entry);
    }
    clades.add(std::move(kept));
  }, work);
  const R_xlen_t tree_count = static_cast<R_xlen_t>(clades.tree_count());
  Rcpp::NumericVector log_score(allocate_vector(REALSXP, tree_count));
  Rcpp::NumericVector sum_score(allocate_vector(REALSXP, tree_count));
  for (std::uint32_t tree = 0; tree < clades.tree_count(); ++tree) {
    double logs = 0, sum = 0;
    for (std::uint32_t at = clades.first[tree]; at < clades.first[tree + 1]; ++at) {
      const double frequency = static_cast<double>(table.count(clades.entries[at])) / table.trees_counted();
      logs += std::log(frequency);
      sum += frequency;
    }
    log_score[tree] = logs;
    sum_score[tree] = sum;
  }
  return Rcpp::List::create(Rcpp::Named("log") = log_score, Rcpp::Named("sum") = sum_score);
}

SEXP rcpp_cladeAges(SEXP tree, SEXP treeCodes, SEXP trees, SEXP codes, SEXP edges, SEXP lengths) {
  SampleTrees sample(trees, codes);
  const bool from_files = TYPEOF(trees) == EXTPTRSXP;
  if (!from_files && (TYPEOF(edges) != VECSXP || TYPEOF(lengths) != VECSXP || XLENGTH(edges) != XLENGTH(trees) ||
                      XLENGTH(lengths) != XLENGTH(trees))) {
    Rcpp::stop("edges and lengths must be lists, one element per tree");
  }
  InterruptCountdown work;
  const std::uint32_t tips = sample.tip_count();
  TreePreorder reference_preorder;
  const PreorderTips reference = reference_preorder.read(tree, treeCodes, tips, -1, work);
  const TreeIndex& reference_index = reference_preorder.index();
  std::vector<std::uint32_t> inner;
  std::vector<std::uint32_t> reference_tips_before(reference.rank_count + 1, 0);
  for (std::uint32_t rank = 0; rank < reference.rank_count; ++rank) {
    const bool is_tip = reference.range_ends[rank] == rank + 1;
    reference_tips_before[rank + 1] = reference_tips_before[rank] + (is_tip ? 1 : 0);
    if (!is_tip) inner.push_back(rank);
  }
  const std::size_t nodes = inner.size();
  Rcpp::IntegerVector ids = new_id_vector(inner.size());
  for (std::size_t node = 0; node < nodes; ++node) {
    ids[node] = reference_index.slots.id_of(reference_index.order.slot_at(inner[node]));
  }
  // Node by node for each tree, as the matrices hold them by columns.
  std::vector<double> ages;
  std::vector<int> monophyletic;

  // Per tree: the rank of each tip, then for each node of `tree`, children
  // first, the first and last of its tips' ranks there, whose common
  // ancestor is the clade's.
  std::vector<double> distances;
  std::vector<std::uint32_t> tip_rank(tips), tips_before, first(reference.rank_count), last(reference.rank_count);
  sample.for_each([&](std::size_t number, const SampledTree& sampled_tree) {
    const PreorderTips& sampled = sampled_tree.preorder;
    const TreeIndex& index = *sampled_tree.index;
    if (!from_files) {
      root_distances(index, sampled, VECTOR_ELT(edges, number), VECTOR_ELT(lengths, number),
                     static_cast<R_xlen_t>(number), distances);
    } else if (sampled_tree.lengths == nullptr) {
      stop_sample_refused("tree " + std::to_string(number + 1) + " has no edge lengths: heights and ages need them");
    } else {
      root_distances(index, sampled, sampled_tree.children, sampled_tree.lengths, sampled_tree.rows, distances);
    }
    tips_before.assign(sampled.rank_count + 1, 0);
    double youngest = -INFINITY;
    for (std::uint32_t rank = 0; rank < sampled.rank_count; ++rank) {
      const bool is_tip = sampled.range_ends[rank] == rank + 1;
      tips_before[rank + 1] = tips_before[rank] + (is_tip ? 1 : 0);
      if (!is_tip) continue;
      tip_rank[sampled.tip_codes[rank]] = rank;
      youngest = std::max(youngest, distances[rank]);
    }
    for (std::uint32_t rank = reference.rank_count; rank-- > 0;) {
      const std::uint32_t end = reference.range_ends[rank];
      if (end == rank + 1) {
        first[rank] = last[rank] = tip_rank[reference.tip_codes[rank]];
        continue;
      }
      first[rank] = first[rank + 1];
      last[rank] = last[rank + 1];
      for (std::uint32_t child = reference.range_ends[rank + 1]; child < end; child = reference.range_ends[child]) {
        first[rank] = std::min(first[rank], first[child]);
        last[rank] = std::max(last[rank], last[child]);
      }
    }
    for (std::size_t node = 0; node < nodes; ++node) {
      const std::uint32_t rank = inner[node];
      const std::uint32_t meeting = index.order.rank(
          common_ancestor_slot(index, index.order.slot_at(first[rank]), index.order.slot_at(last[rank])));
      const std::uint32_t clade_tips = reference_tips_before[reference.range_ends[rank]] - reference_tips_before[rank];
      const std::uint32_t meeting_tips = tips_before[sampled.range_ends[meeting]] - tips_before[meeting];
      ages.push_back(youngest - distances[meeting]);
      monophyletic.push_back(clade_tips == meeting_tips);
    }
    work.add(sampled.rank_count + nodes);
  }, work);
  const R_xlen_t tree_count = nodes == 0 ? 0 : static_cast<R_xlen_t>(ages.size() / nodes);
  const R_xlen_t rows = static_cast<R_xlen_t>(nodes);
  Rcpp::NumericVector age(allocate_vector(REALSXP, rows * tree_count));
  Rcpp::LogicalVector held(allocate_vector(LGLSXP, rows * tree_count));
  std::copy(ages.begin(), ages.end(), age.begin());
  std::copy(monophyletic.begin(), monophyletic.end(), held.begin());
  age.attr("dim") = Rcpp::Dimension(rows, tree_count);
  held.attr("dim") = Rcpp::Dimension(rows, tree_count);
  return Rcpp::List::create(Rcpp::Named("ids") = ids, Rcpp::Named("age") = age,
                            Rcpp::Named("monophyletic") = held);
}

}  // namespace dendrokit
