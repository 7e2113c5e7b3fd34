#include "r/clade_age_routines.h"

#include "core/common/refusals.h"
#include "core/index/ancestor_jumps.h"
#include "core/summaries/clade_table.h"
#include "core/summaries/height_summary.h"
#include "r/r_vectors.h"
#include "r/sample_preorders.h"
#include "r/sample_root_distances.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace dendrokit {

namespace {

// Sums of logs of frequencies in fixed point, 2^-90 the unit: a log of a
// frequency of n trees of 2^32 or fewer has no bit below it, so that each
// term is exact, and 2^32 such terms of at most 23 in size stay below 2^127.
__extension__ typedef __int128 FixedPoint;
constexpr int fixed_point_bits = 90;
FixedPoint to_fixed_point(double value) { return static_cast<FixedPoint>(std::ldexp(value, fixed_point_bits)); }
double from_fixed_point(FixedPoint value) { return std::ldexp(static_cast<double>(value), -fixed_point_bits); }

// The summary of heights, NA (not NaN) where there is none, as R gives it.
HeightSummary r_summary(double* values, std::size_t count) {
  HeightSummary summary = summarise_heights(values, count);
  for (double* field : {&summary.mean, &summary.median, &summary.lower, &summary.upper}) {
    if (std::isnan(*field)) *field = NA_REAL;
  }
  return summary;
}

// The columns mean, median, lower and upper of the routines' results, one
// row per summary.
struct SummaryColumns {
  explicit SummaryColumns(R_xlen_t rows)
      : mean(allocate_vector(REALSXP, rows)), median(allocate_vector(REALSXP, rows)),
        lower(allocate_vector(REALSXP, rows)), upper(allocate_vector(REALSXP, rows)) {}
  void set(R_xlen_t row, const HeightSummary& summary) {
    mean[row] = summary.mean;
    median[row] = summary.median;
    lower[row] = summary.lower;
    upper[row] = summary.upper;
  }
  Rcpp::NumericVector mean, median, lower, upper;
};

}  // namespace

SEXP rcpp_cladeCredibility(SEXP trees, SEXP codes, SEXP collide, SEXP byLogs, SEXP treeObjects) {
  const bool colliding = flag_of(collide, "collide");
  const bool logs = flag_of(byLogs, "byLogs");
  SampleTrees sample(trees, codes);
  const bool from_files = TYPEOF(trees) == EXTPTRSXP;
  if (!from_files && treeObjects != R_NilValue &&
      (TYPEOF(treeObjects) != VECSXP || XLENGTH(treeObjects) != XLENGTH(trees))) {
    Rcpp::stop("treeObjects must be NULL or a list, one element per tree");
  }
  R_xlen_t unmeasured = 0;
  for (R_xlen_t tree = 0; !from_files && treeObjects != R_NilValue && tree < XLENGTH(treeObjects) && unmeasured == 0;
       ++tree) {
    if (field_of(VECTOR_ELT(treeObjects, tree), "edge_length") == R_NilValue) unmeasured = tree + 1;
  }
  // A sample of files is read again for its heights, which refuses a tree
  // without lengths there.
  const bool dated = from_files || (treeObjects != R_NilValue && unmeasured == 0);
  InterruptCountdown work;
  CladeTable table(sample.tip_count(), true, keys_of(colliding));
  const std::uint32_t tips = table.tip_count();

  // Pass 1: every tree entered, the entries of its inner ranks kept in
  // pre-order, so that neither the scores nor the heights enter it again.
  std::vector<std::uint32_t> inner_entries;
  if (!from_files) inner_entries.reserve(static_cast<std::size_t>(XLENGTH(trees)) * tips);
  std::vector<std::size_t> first_inner{0};
  sample.for_each([&](std::size_t, const SampledTree& tree) {
    const PreorderTips& read = tree.preorder;
    const std::vector<std::uint32_t>& entries = table.enter(read, true, work);
    for (std::uint32_t rank = 0; rank < read.rank_count; ++rank) {
      if (read.range_ends[rank] != rank + 1) inner_entries.push_back(entries[rank]);
    }
    first_inner.push_back(inner_entries.size());
  }, work);
  const R_xlen_t tree_count = static_cast<R_xlen_t>(first_inner.size() - 1);

  // The scores, each clade of a tree once, as sums in fixed point: integer
  // sums do not depend on the order of their terms, so trees of the same
  // clades score exactly alike and the first of them is chosen, as
  // which.max() chooses.
  const std::uint32_t entry_count = table.entry_count();
  std::vector<FixedPoint> log_frequency(entry_count, 0);
  std::vector<std::uint32_t> scored_count(entry_count, 0);
  for (std::uint32_t entry = tips; entry < entry_count; ++entry) {
    if (!listed(table, entry)) continue;
    log_frequency[entry] = to_fixed_point(std::log(static_cast<double>(table.count(entry)) / table.trees_counted()));
    scored_count[entry] = table.count(entry);
  }
  // An entry that is no listed clade (a tip's, below a node of one child)
  // adds nothing.
  std::vector<std::uint32_t> scored_in(entry_count, CladeTable::none);
  R_xlen_t best = 0;
  FixedPoint best_logs = 0;
  std::uint64_t best_counts = 0;
  for (R_xlen_t tree = 0; tree < tree_count; ++tree) {
    FixedPoint tree_logs = 0;
    std::uint64_t tree_counts = 0;
    for (std::size_t at = first_inner[tree]; at < first_inner[tree + 1]; ++at) {
      const std::uint32_t entry = inner_entries[at];
      if (scored_in[entry] == static_cast<std::uint32_t>(tree)) continue;
      scored_in[entry] = static_cast<std::uint32_t>(tree);
      tree_logs += log_frequency[entry];
      tree_counts += scored_count[entry];
    }
    if (tree == 0 || (logs ? tree_logs > best_logs : tree_counts > best_counts)) {
      best = tree;
      best_logs = tree_logs;
      best_counts = tree_counts;
    }
    work.add(first_inner[tree + 1] - first_inner[tree]);
  }

  // The chosen tree's inner nodes in pre-order, each with its clade's place
  // among the clades dated (a node of one child shares its child's).
  std::vector<std::uint32_t> dated_of_entry(entry_count, CladeTable::none);
  std::vector<std::uint32_t> dated_entries;
  Rcpp::IntegerVector ids = new_id_vector(first_inner[best + 1] - first_inner[best]);
  Rcpp::IntegerVector count = new_id_vector(ids.size());
  std::vector<std::uint32_t> node_dated;
  for (R_xlen_t node = 0; node < ids.size(); ++node) {
    const std::uint32_t entry = inner_entries[first_inner[best] + node];
    if (dated_of_entry[entry] == CladeTable::none) {
      dated_of_entry[entry] = static_cast<std::uint32_t>(dated_entries.size());
      dated_entries.push_back(entry);
    }
    node_dated.push_back(dated_of_entry[entry]);
    count[node] = static_cast<int>(table.count(entry));
  }
  // Their ids, from the chosen tree's index: a list's tree is read again
  // here, a file's in the second pass, when it comes to it.
  const auto take_ids = [&](const TreeIndex& index, const PreorderTips& chosen) {
    std::size_t node = 0;
    for (std::uint32_t rank = 0; rank < chosen.rank_count; ++rank) {
      if (chosen.range_ends[rank] != rank + 1) ids[node++] = index.slots.id_of(index.order.slot_at(rank));
    }
  };
  if (!from_files) {
    TreePreorder preorder;
    const PreorderTips chosen = preorder.read_ranges(VECTOR_ELT(trees, best), best);
    take_ids(preorder.index(), chosen);
  }

  // Pass 2: each tree's heights of the clades dated that it holds, each at
  // the lowest of its nodes (ranks backwards: a node of one child lies above
  // its child), gathered clade by clade.
  std::vector<HeightSummary> summaries(dated_entries.size(), HeightSummary{NA_REAL, NA_REAL, NA_REAL, NA_REAL});
  if (dated) {
    std::vector<std::size_t> first_height(dated_entries.size() + 1, 0);
    for (std::size_t place = 0; place < dated_entries.size(); ++place) {
      first_height[place + 1] = first_height[place] + table.count(dated_entries[place]);
    }
    std::vector<double> heights(first_height.back());
    std::vector<std::size_t> filled(first_height.begin(), first_height.end() - 1);
    std::vector<std::uint32_t> dated_in(dated_entries.size(), CladeTable::none);
    RootDistances root_distances;
    // The codes were checked in pass 1; only a dated tip needs a list's
    // codes again.
    const bool dates_tips = std::any_of(dated_entries.begin(), dated_entries.end(),
                                        [&](std::uint32_t entry) { return entry < tips; });
    // A list's trees give their lengths by their R fields, a file's trees by
    // their own edge rows.
    sample.for_each([&](std::size_t number, const SampledTree& tree) {
      const PreorderTips& read = tree.preorder;
      if (from_files) {
        // Every tree has all the tips (the labels are checked), so that the
        // same number of inner ranks tells the pass-1 tree.
        if (static_cast<R_xlen_t>(number) >= tree_count ||
            read.rank_count - tips != first_inner[number + 1] - first_inner[number]) {
          stop_sample_refused("the files changed between the passes over them");
        }
        if (static_cast<R_xlen_t>(number) == best) take_ids(*tree.index, read);
      }
      const SEXP object = from_files ? R_NilValue : VECTOR_ELT(treeObjects, static_cast<R_xlen_t>(number));
      const std::vector<double>& distances =
          from_files ? root_distances.of(tree, number)
                     : root_distances.of(*tree.index, read, field_of(object, "edge"), field_of(object, "edge_length"),
                                         static_cast<R_xlen_t>(number));
      double youngest = -INFINITY;
      for (std::uint32_t rank = 0; rank < read.rank_count; ++rank) {
        if (read.range_ends[rank] == rank + 1) youngest = std::max(youngest, distances[rank]);
      }
      std::size_t at = first_inner[number + 1];
      for (std::uint32_t rank = read.rank_count; rank-- > 0;) {
        const bool tip = read.range_ends[rank] == rank + 1;
        if (tip && !dates_tips) continue;
        const std::uint32_t entry = tip ? read.tip_codes[rank] : inner_entries[--at];
        const std::uint32_t place = dated_of_entry[entry];
        if (place == CladeTable::none || dated_in[place] == static_cast<std::uint32_t>(number)) continue;
        dated_in[place] = static_cast<std::uint32_t>(number);
        heights[filled[place]++] = youngest - distances[rank];
      }
      work.add(read.rank_count);
    }, work, dates_tips);
    for (std::size_t place = 0; place < dated_entries.size(); ++place) {
      summaries[place] = r_summary(heights.data() + first_height[place], first_height[place + 1] - first_height[place]);
      work.add(first_height[place + 1] - first_height[place]);
    }
  }
  SummaryColumns columns(ids.size());
  for (std::size_t row = 0; row < node_dated.size(); ++row) {
    columns.set(static_cast<R_xlen_t>(row), summaries[node_dated[row]]);
  }
  const double credibility = logs ? from_fixed_point(best_logs)
                                  : static_cast<double>(best_counts) / static_cast<double>(table.trees_counted());
  return Rcpp::List::create(Rcpp::Named("best") = static_cast<double>(best + 1),
                            Rcpp::Named("credibility") = credibility,
                            Rcpp::Named("unmeasured") = static_cast<double>(unmeasured),
                            Rcpp::Named("trees") = static_cast<double>(tree_count), Rcpp::Named("ids") = ids,
                            Rcpp::Named("count") = count, Rcpp::Named("mean") = columns.mean,
                            Rcpp::Named("median") = columns.median, Rcpp::Named("lower") = columns.lower,
                            Rcpp::Named("upper") = columns.upper);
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
  const R_xlen_t nodes = static_cast<R_xlen_t>(inner.size());
  Rcpp::IntegerVector ids = new_id_vector(inner.size());
  for (R_xlen_t node = 0; node < nodes; ++node) {
    ids[node] = reference_index.slots.id_of(reference_index.order.slot_at(inner[node]));
  }
  // Node by node for each tree, as the matrices hold them by columns (a
  // sample of files is counted as it is read).
  std::vector<double> ages;
  std::vector<int> held;
  if (!from_files) {
    ages.reserve(static_cast<std::size_t>(nodes * XLENGTH(trees)));
    held.reserve(ages.capacity());
  }

  // Per tree: the rank of each tip, then for each node of `tree`, children
  // first, the first and last of its tips' ranks there, whose common
  // ancestor is the clade's.
  RootDistances root_distances;
  std::vector<std::uint32_t> tip_rank(tips), tips_before, first(reference.rank_count), last(reference.rank_count);
  sample.for_each([&](std::size_t number, const SampledTree& sampled_tree) {
    const PreorderTips& sampled = sampled_tree.preorder;
    const TreeIndex& index = *sampled_tree.index;
    const std::vector<double>& distances =
        from_files ? root_distances.of(sampled_tree, number)
                   : root_distances.of(index, sampled, VECTOR_ELT(edges, number), VECTOR_ELT(lengths, number),
                                       static_cast<R_xlen_t>(number));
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
    for (R_xlen_t node = 0; node < nodes; ++node) {
      const std::uint32_t rank = inner[node];
      const std::uint32_t meeting = index.order.rank(
          common_ancestor_slot(index, index.order.slot_at(first[rank]), index.order.slot_at(last[rank])));
      const std::uint32_t clade_tips = reference_tips_before[reference.range_ends[rank]] - reference_tips_before[rank];
      const std::uint32_t meeting_tips = tips_before[sampled.range_ends[meeting]] - tips_before[meeting];
      ages.push_back(youngest - distances[meeting]);
      held.push_back(clade_tips == meeting_tips);
    }
    work.add(sampled.rank_count + nodes);
  }, work);
  const R_xlen_t tree_count = nodes == 0 ? 0 : static_cast<R_xlen_t>(ages.size()) / nodes;
  Rcpp::NumericVector age(allocate_vector(REALSXP, nodes * tree_count));
  Rcpp::LogicalVector monophyletic(allocate_vector(LGLSXP, nodes * tree_count));
  std::copy(ages.begin(), ages.end(), age.begin());
  std::copy(held.begin(), held.end(), monophyletic.begin());
  age.attr("dim") = Rcpp::Dimension(nodes, tree_count);
  monophyletic.attr("dim") = Rcpp::Dimension(nodes, tree_count);
  SummaryColumns columns(nodes);
  std::vector<double> row_ages(tree_count);
  for (R_xlen_t node = 0; node < nodes; ++node) {
    for (R_xlen_t number = 0; number < tree_count; ++number) row_ages[number] = ages[node + nodes * number];
    columns.set(node, r_summary(row_ages.data(), row_ages.size()));
    work.add(tree_count);
  }
  return Rcpp::List::create(Rcpp::Named("ids") = ids, Rcpp::Named("age") = age,
                            Rcpp::Named("monophyletic") = monophyletic, Rcpp::Named("mean") = columns.mean,
                            Rcpp::Named("median") = columns.median, Rcpp::Named("lower") = columns.lower,
                            Rcpp::Named("upper") = columns.upper);
}

}  // namespace dendrokit
