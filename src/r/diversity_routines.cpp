/*
 * Entry points, called from R, that measure communities of tips on an indexed tree. The tree
 * routines open the handle through open_diversity_tree, which yields the ranked tree with root
 * distances by rank. Where tip ids are given they become ranks, sorted and merged per community,
 * and the measures in core work on those sorted vectors. Null draws take the same path with drawn
 * tips in place of given ones, and rcpp_presentEntries touches no tree but lists the positive
 * entries of a matrix site by site. One InterruptCountdown per call is fed the work done, so long
 * batches stay interruptible.
 */
#include "r/diversity_routines.h"

#include "core/common/errors.h"
#include "core/common/interrupts.h"
#include "core/diversity/community_measures.h"
#include "core/diversity/community_pairs.h"
#include "core/diversity/community_subtree.h"
#include "core/diversity/tip_distance_matrix.h"
#include "core/diversity/uniform_null_moments.h"
#include "core/diversity/uniform_tip_draws.h"
#include "core/index/ranked_tree.h"
#include "core/queries/node_checks.h"
#include "r/lineage_queries.h"
#include "r/r_vectors.h"
#include "r/tree_handle.h"

#include <R_ext/Random.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace dendrokit {

namespace {

// The index opened as a tree, with its ranked tree and root distances.
struct DiversityTree {
  // Borrowed, like the pointers inside `lengths`: nothing here owns the index, so the handle must
  // outlive this struct.
  TreeIndex* index;
  RankedLengths lengths;
};

// The steps depend on each other: the tree test comes before the lengths are read, and the
// distances by rank need both the lengths and the ranked tree. Every tree routine calls this
// before its own argument checks, which fixes the order in which errors appear.
DiversityTree open_diversity_tree(const TreeHandle& handle, SEXP edge, SEXP edgeLength, InterruptCountdown& work) {
  TreeIndex& index = open_index(handle);
  if (!index.is_tree) stop_index_not_a_tree();
  lengths_from_rows(index, edge, edgeLength, work);
  // As many queries as slots: the ranked tree is made whatever the batch.
  const RankedTree* ranked = ranked_tree_for(index, index.slots.size(), work);
  // `cache` is a reference, so the data pointer taken from it below points into the cache's own
  // storage and not into a local copy.
  const CladeCache& cache = clade_ranked_distances(index, *ranked, work);
  return DiversityTree{&index, RankedLengths{ranked, cache.ranked_distances.data()}};
}

// The rank of a tip id in the ranked tree; other ids end the call.
std::uint32_t tip_rank(const DiversityTree& tree, int id) {
  const std::uint32_t slot = tree_slot(*tree.index, id);
  // Ranks of inner nodes must not reach the measures, which take communities of tips only.
  if (tree.index->has_children(slot)) stop_node_not_a_tip(id);
  return tree.lengths.tree->rank(slot);
}

// The tips of community `at` (`starts` cutting `tips`) into `community`,
// sorted and distinct, each with its weight from `weights`, or 1 without.
void read_community(const DiversityTree& tree, const Rcpp::IntegerVector& tips, const Rcpp::IntegerVector& starts,
                    const double* weights, R_xlen_t at, std::vector<WeightedTip>& community) {
  // The caller's vector is cleared and refilled, so one buffer can serve a whole loop of
  // communities.
  community.clear();
  // A half-open range: with starts 0, 2, 5, community 1 reads places 2, 3 and 4. Equal neighbours
  // give an empty community.
  for (int place = starts[at]; place < starts[at + 1]; ++place) {
    community.push_back(WeightedTip{tip_rank(tree, tips[place]), weights == nullptr ? 1 : weights[place]});
  }
  // Repeats are merged here, so afterwards the size counts distinct tips, not the places read.
  sort_community_tips(community);
}

// Which measures a call asks for, from `measures` (see the header).
struct Measures {
  // The order matters: measures_of fills these by position from the R flags.
  bool pd, mpd, mntd, rooted, weighted;
};
Measures measures_of(const Rcpp::LogicalVector& flags) {
  if (flags.size() != 5) stop_measure_flags();
  // Comparing with TRUE makes an NA flag count as not asked.
  const auto flag = [&](int at) { return flags[at] == TRUE; };
  return Measures{flag(0), flag(1), flag(2), flag(3), flag(4)};
}

// The measures asked of one community, its tips sorted and distinct, into
// `pd`, `mpd` and `mntd`: NA for the means of fewer than two tips; its
// subtree (into `subtree`) only for the means.
void measure_community(const RankedLengths& tree, const std::vector<WeightedTip>& tips, const Measures& asked,
                       CommunitySubtree& subtree, double* pd, double* mpd, double* mntd) {
  // PD needs no subtree and is defined for any number of tips, so it is written before the early
  // return and without the two-tip test.
  if (asked.pd) *pd = phylogenetic_diversity(tree, tips, asked.rooted);
  if (!asked.mpd && !asked.mntd) return;
  // Counted after repeats are merged: a community that names one tip twice has size 1 and gets NA
  // for both means.
  const bool pairs = tips.size() >= 2;
  // Built once and shared by both means; `subtree` is scratch that the next community overwrites.
  if (pairs) induce_community_subtree(tree, tips, subtree);
  if (asked.mpd) *mpd = pairs ? mean_pairwise_distance(subtree, asked.weighted) : NA_REAL;
  if (asked.mntd) *mntd = pairs ? mean_nearest_taxon_distance(subtree, asked.weighted) : NA_REAL;
}

// A numeric vector of `count` values for an asked measure, NULL otherwise.
Rcpp::RObject measure_values(bool asked, R_xlen_t count) {
  if (!asked) return R_NilValue;
  // The RObject protects the new vector from R's garbage collector while the caller fills it
  // through a raw pointer.
  return Rcpp::RObject(allocate_vector(REALSXP, count));
}
// A `runs` x `communities` matrix for an asked measure, NULL otherwise:
// a matrix even for one community, so that the caller takes it as it is.
Rcpp::RObject measure_draws(bool asked, int runs, R_xlen_t communities) {
  if (!asked) return R_NilValue;
  // The cells start uninitialised, so the caller's loops must write every run of every community.
  Rcpp::NumericMatrix values(Rcpp::no_init(runs, communities));
  return values;
}
double* values_of(const Rcpp::RObject& values) { return values.isNULL() ? nullptr : REAL(values); }

// Passing this means every place read through `starts` lies within the tips: the cuts begin at 0,
// never fall and end at the length. For five tips, 0, 2, 2, 5 passes and gives three communities,
// the second empty. An NA is R's smallest integer, so it fails as a fall.
void check_starts(const Rcpp::IntegerVector& starts, R_xlen_t tips) {
  if (starts.size() < 1 || starts[0] != 0 || starts[starts.size() - 1] != tips) stop_community_starts();
  for (R_xlen_t at = 1; at < starts.size(); ++at) {
    if (starts[at] < starts[at - 1]) stop_community_starts();
  }
}

// The entries above 0 of a column-major matrix of `rows` rows, column
// after column, as (row, column, value); false at a missing value.
template <typename Value, typename IsMissing>
bool collect_present(const Value* values, R_xlen_t rows, R_xlen_t columns, IsMissing is_missing,
                     std::vector<int>& entry_rows, std::vector<int>& entry_columns, std::vector<double>& entry_values,
                     InterruptCountdown& work) {
  for (R_xlen_t column = 0; column < columns; ++column) {
    const Value* at = values + column * rows;
    for (R_xlen_t row = 0; row < rows; ++row) {
      // This test must come before the comparison: a NaN or an integer NA is not above 0 and would
      // otherwise pass silently as an absent species.
      if (is_missing(at[row])) return false;
      if (at[row] > 0) {
        // Rows stay 0-based because the counting sort indexes with them, while columns are stored
        // 1-based, ready for R.
        entry_rows.push_back(static_cast<int>(row));
        entry_columns.push_back(static_cast<int>(column) + 1);
        entry_values.push_back(static_cast<double>(at[row]));
      }
    }
    work.add(static_cast<std::size_t>(rows));
  }
  return true;
}

}  // namespace

SEXP rcpp_unionDiversity(SEXP tree, Rcpp::IntegerVector tips, Rcpp::IntegerVector starts, SEXP edge,
                         SEXP edgeLength) {
  const TreeHandle handle(tree);
  InterruptCountdown work;
  const DiversityTree opened = open_diversity_tree(handle, edge, edgeLength, work);
  check_starts(starts, tips.size());
  const R_xlen_t communities = starts.size() - 1;
  std::vector<std::vector<WeightedTip>> sorted(static_cast<std::size_t>(communities));
  // Each community is sorted once here and then reused in all its pairs.
  for (R_xlen_t at = 0; at < communities; ++at) {
    read_community(opened, tips, starts, nullptr, at, sorted[at]);
    work.add(sorted[at].size() + 1);
  }
  // Four communities give 4 * 3 / 2 = 6 pairs; none or one gives 0 and an empty result.
  const R_xlen_t pairs = communities * (communities - 1) / 2;
  Rcpp::NumericVector together(Rcpp::no_init(pairs));
  std::vector<WeightedTip> merged;
  R_xlen_t pair = 0;
  for (R_xlen_t first = 0; first < communities; ++first) {
    for (R_xlen_t second = first + 1; second < communities; ++second) {
      // `first` varies slowest, so four communities fill the places as 0-1, 0-2, 0-3, 1-2, 1-3,
      // 2-3. `merged` is scratch whose size then measures the work.
      together[pair++] = union_diversity(opened.lengths, sorted[first], sorted[second], merged);
      work.add(merged.size() + 1);
    }
  }
  return together;
}

SEXP rcpp_presentEntries(SEXP matrix) {
  const int type = TYPEOF(matrix);
  if (type != REALSXP && type != INTSXP && type != LGLSXP) stop_not_double(Rf_type2char(type));
  if (!Rf_isMatrix(matrix)) stop_not_a_matrix();
  const R_xlen_t rows = Rf_nrows(matrix), columns = Rf_ncols(matrix);
  InterruptCountdown work;
  std::vector<int> entry_rows, entry_columns;
  std::vector<double> entry_values;
  // Serves logical matrices too, since R stores a logical NA as the same integer value.
  const auto int_missing = [](int value) { return value == NA_INTEGER; };
  const bool complete =
      type == REALSXP
          ? collect_present(REAL(matrix), rows, columns, [](double value) { return std::isnan(value); }, entry_rows,
                            entry_columns, entry_values, work)
          : collect_present(type == INTSXP ? INTEGER(matrix) : LOGICAL(matrix), rows, columns, int_missing,
                            entry_rows, entry_columns, entry_values, work);
  if (!complete) return R_NilValue;
  // By site: a counting sort of the entries by row, stable, so that each
  // site's species stay in column order.
  std::vector<R_xlen_t> starts(static_cast<std::size_t>(rows) + 1, 0);
  // Counts go one place to the right, so that the running sum below turns starts[row] into the
  // first place of that row.
  for (const int row : entry_rows) ++starts[static_cast<std::size_t>(row) + 1];
  for (R_xlen_t row = 0; row < rows; ++row) starts[row + 1] += starts[row];
  const R_xlen_t count = static_cast<R_xlen_t>(entry_rows.size());
  Rcpp::IntegerVector species(Rcpp::no_init(count)), sites(Rcpp::no_init(count));
  Rcpp::NumericVector values(Rcpp::no_init(count));
  for (R_xlen_t entry = 0; entry < count; ++entry) {
    // The increment moves the row's start on to its next free place. Entries with rows 0, 2, 0, 2
    // in a three-row matrix give starts 0, 2, 2, 4 and go to places 0, 2, 1, 3.
    const R_xlen_t place = starts[entry_rows[entry]]++;
    species[place] = entry_columns[entry];
    sites[place] = entry_rows[entry] + 1;
    values[place] = entry_values[entry];
  }
  return Rcpp::List::create(Rcpp::Named("species") = species, Rcpp::Named("sites") = sites,
                            Rcpp::Named("values") = values);
}

SEXP rcpp_tipDistanceMatrix(SEXP tree, Rcpp::IntegerVector tips, SEXP names, SEXP edge, SEXP edgeLength) {
  const TreeHandle handle(tree);
  InterruptCountdown work;
  const DiversityTree opened = open_diversity_tree(handle, edge, edgeLength, work);
  const std::size_t k = static_cast<std::size_t>(tips.size());
  std::vector<WeightedTip> sorted(k);
  std::vector<std::uint32_t> ranks(k);
  for (std::size_t at = 0; at < k; ++at) {
    // Kept in the caller's order, because sorting and merging `sorted` loses it.
    ranks[at] = tip_rank(opened, tips[at]);
    sorted[at] = WeightedTip{ranks[at], 1};
    work.step();
  }
  sort_community_tips(sorted);
  CommunitySubtree subtree;
  induce_community_subtree(opened.lengths, sorted, subtree);
  // Each tip's place among the distinct tips in order.
  std::vector<std::uint32_t> places(k);
  for (std::size_t at = 0; at < k; ++at) {
    // Every rank was put into `sorted`, so the search always finds it. Tips of ranks 7, 3, 7 leave
    // 3, 7 as distinct and get places 1, 0, 1, so repeats share a place.
    const auto found = std::lower_bound(sorted.begin(), sorted.end(), ranks[at],
                                        [](const WeightedTip& tip, std::uint32_t rank) { return tip.rank < rank; });
    places[at] = static_cast<std::uint32_t>(found - sorted.begin());
  }
  const bool named = !Rf_isNull(names);
  if (named && (TYPEOF(names) != STRSXP || static_cast<std::size_t>(XLENGTH(names)) != k)) stop_tip_names();
  Rcpp::NumericMatrix distances(Rcpp::no_init(static_cast<int>(k), static_cast<int>(k)));
  tip_distance_matrix(*opened.index, opened.lengths, subtree, places.data(), k, distances.begin(), work);
  if (named) distances.attr("dimnames") = Rcpp::List::create(names, names);
  return distances;
}

SEXP rcpp_communityDiversity(SEXP tree, Rcpp::IntegerVector tips, Rcpp::IntegerVector starts,
                             Rcpp::NumericVector weights, Rcpp::LogicalVector measures, SEXP edge, SEXP edgeLength) {
  const TreeHandle handle(tree);
  InterruptCountdown work;
  const DiversityTree opened = open_diversity_tree(handle, edge, edgeLength, work);
  const Measures asked = measures_of(measures);
  check_starts(starts, tips.size());
  if (weights.size() != tips.size()) stop_community_weights();
  const R_xlen_t communities = starts.size() - 1;
  // These objects must stay alive through the loop, which writes through raw pointers into them.
  const Rcpp::RObject pd = measure_values(asked.pd, communities);
  const Rcpp::RObject mpd = measure_values(asked.mpd, communities);
  const Rcpp::RObject mntd = measure_values(asked.mntd, communities);
  double *pd_values = values_of(pd), *mpd_values = values_of(mpd), *mntd_values = values_of(mntd);
  std::vector<WeightedTip> community;
  CommunitySubtree subtree;
  for (R_xlen_t at = 0; at < communities; ++at) {
    read_community(opened, tips, starts, weights.begin(), at, community);
    // An unasked measure has a null pointer, and the offset is held at 0 for it because moving a
    // null pointer is undefined. measure_community does not write through it.
    measure_community(opened.lengths, community, asked, subtree, pd_values + (asked.pd ? at : 0),
                      mpd_values + (asked.mpd ? at : 0), mntd_values + (asked.mntd ? at : 0));
    work.add(community.size() + 1);
  }
  return Rcpp::List::create(Rcpp::Named("pd") = pd, Rcpp::Named("mpd") = mpd, Rcpp::Named("mntd") = mntd);
}

SEXP rcpp_uniformNullMoments(SEXP tree, Rcpp::IntegerVector richness, SEXP edge, SEXP edgeLength) {
  const TreeHandle handle(tree);
  InterruptCountdown work;
  const DiversityTree opened = open_diversity_tree(handle, edge, edgeLength, work);
  // Built once from the whole tree, then asked for each richness.
  const UniformNullMoments moments(opened.lengths, work);
  const R_xlen_t count = richness.size();
  Rcpp::NumericVector pd_mean(Rcpp::no_init(count)), pd_sd(Rcpp::no_init(count));
  Rcpp::NumericVector mpd_mean(Rcpp::no_init(count)), mpd_sd(Rcpp::no_init(count));
  for (R_xlen_t at = 0; at < count; ++at) {
    const int k = richness[at];
    // The sign is tested before the cast; a negative value would otherwise turn into a huge
    // unsigned one. Zero is accepted.
    if (k == NA_INTEGER || k < 0 || static_cast<std::uint32_t>(k) > moments.tip_count()) stop_richness_beyond_tips();
    const NullMoments pd = moments.phylogenetic_diversity(static_cast<std::uint32_t>(k));
    pd_mean[at] = pd.mean;
    pd_sd[at] = pd.sd;
    if (k >= 2) {
      const NullMoments mpd = moments.mean_pairwise_distance(static_cast<std::uint32_t>(k));
      mpd_mean[at] = mpd.mean;
      mpd_sd[at] = mpd.sd;
    } else {
      mpd_mean[at] = mpd_sd[at] = NA_REAL;
    }
    work.add(moments.tip_count());
  }
  return Rcpp::List::create(Rcpp::Named("pd_mean") = pd_mean, Rcpp::Named("pd_sd") = pd_sd,
                            Rcpp::Named("mpd_mean") = mpd_mean, Rcpp::Named("mpd_sd") = mpd_sd);
}

SEXP rcpp_uniformNullDraws(SEXP tree, Rcpp::IntegerVector starts, Rcpp::NumericVector weights,
                           Rcpp::LogicalVector measures, int runs, SEXP edge, SEXP edgeLength) {
  const TreeHandle handle(tree);
  InterruptCountdown work;
  const DiversityTree opened = open_diversity_tree(handle, edge, edgeLength, work);
  const Measures asked = measures_of(measures);
  if (runs == NA_INTEGER || runs < 0) stop_draw_count();
  check_starts(starts, weights.size());
  const R_xlen_t communities = starts.size() - 1;
  UniformTipDraws draws(*opened.lengths.tree);
  // All communities are checked before the first draw, so a refused call uses up no random
  // numbers.
  for (R_xlen_t at = 0; at < communities; ++at) {
    if (static_cast<std::uint32_t>(starts[at + 1] - starts[at]) > draws.tip_count()) {
      stop_richness_beyond_tips();
    }
  }
  const Rcpp::RObject pd = measure_draws(asked.pd, runs, communities);
  const Rcpp::RObject mpd = measure_draws(asked.mpd, runs, communities);
  const Rcpp::RObject mntd = measure_draws(asked.mntd, runs, communities);
  double *pd_values = values_of(pd), *mpd_values = values_of(mpd), *mntd_values = values_of(mntd);
  const auto uniform_index = [](std::uint32_t size) { return static_cast<std::uint32_t>(R_unif_index(size)); };
  // Loads R's generator state now and writes it back on leaving the scope, so it must be in place
  // before the first draw.
  const Rcpp::RNGScope random_numbers;
  std::vector<WeightedTip> community;
  CommunitySubtree subtree;
  for (R_xlen_t at = 0; at < communities; ++at) {
    const std::uint32_t k = static_cast<std::uint32_t>(starts[at + 1] - starts[at]);
    // All runs of one community come before the next community. Swapping the loops would give
    // other results for the same seed.
    for (int run = 0; run < runs; ++run) {
      draws.draw(weights.begin() + starts[at], k, uniform_index, community);
      // The drawn tips must be put in rank order before measuring, as read_community does for
      // given ones.
      sort_community_tips(community);
      // R matrices are stored by column, one per community: with 100 runs, run 5 of community 2
      // (both from 0) is cell 205.
      const R_xlen_t cell = at * runs + run;
      measure_community(opened.lengths, community, asked, subtree, pd_values + (asked.pd ? cell : 0),
                        mpd_values + (asked.mpd ? cell : 0), mntd_values + (asked.mntd ? cell : 0));
      work.add(k + 1);
    }
  }
  return Rcpp::List::create(Rcpp::Named("pd") = pd, Rcpp::Named("mpd") = mpd, Rcpp::Named("mntd") = mntd);
}

}  // namespace dendrokit
