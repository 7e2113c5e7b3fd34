#ifndef DENDROKIT_DIVERSITY_ROUTINES_H
#define DENDROKIT_DIVERSITY_ROUTINES_H

// The routines of node_distance_matrix() and phylo_diversity(): distances
// among tips, and the diversity of many communities in one call, with the
// moments of the uniform null model, exact or drawn. The arithmetic is in
// src/core/diversity/.
//
// What they share:
//   Reads: the order, depths and jump links; the clade cache's root
//   distances (computed on first use from `edge` and `edgeLength`, as
//   node_distance() computes them) and the ranked tree with its root
//   distances by rank, made at the first call whatever the batch's size,
//   since every call reads the whole tree's order or draws from all of
//   its tips. Inserts nothing.
//   Checks, in order: the type and address tests; an index whose edge rows
//   form no tree (built with check = FALSE); the count of lengths; the
//   routine's own arguments (the flags, the starts, the weights, the runs,
//   the names, each richness); then each tip id in order, as the lineage
//   queries check ids (node_checks.h), and refused when it has children.
//   A missing length is no error: the measures across it are missing.
//   Communities come as one vector of tip ids, `starts` (0-based, one more
//   than the communities, the last the vector's length) cutting it, and
//   `weights` beside the tips; a tip given twice in a community counts
//   once, with its weights added.
//   `measures` is a logical vector: PD, MPD, MNTD, the rooted form of PD,
//   the weighted forms of MPD and MNTD.
#include <Rcpp.h>

namespace dendrokit {

// The k x k matrix of the distances between the tips `tips`, repeats
// included, with `names` (NULL or k texts, checked after the tips) as the
// names of its rows and columns: set here, since setting them in R would
// copy the matrix. Cost: O(k log k + k^2).
SEXP rcpp_tipDistanceMatrix(SEXP tree, Rcpp::IntegerVector tips, SEXP names, SEXP edge, SEXP edgeLength);

// A list of the PD, MPD and MNTD of each community, each NULL where not
// asked; MPD and MNTD are NA for communities of fewer than two tips.
// Cost: O(k log k) per community of k tips.
SEXP rcpp_communityDiversity(SEXP tree, Rcpp::IntegerVector tips, Rcpp::IntegerVector starts,
                             Rcpp::NumericVector weights, Rcpp::LogicalVector measures, SEXP edge, SEXP edgeLength);

// For each richness, the exact mean and standard deviation of rooted PD and
// of MPD under the uniform null model (uniform_null_moments.h): a list of
// pd_mean, pd_sd, mpd_mean, mpd_sd; MPD's are NA below two tips. Checks a
// richness after the tree: NA, negative or above the tip count is an error.
SEXP rcpp_uniformNullMoments(SEXP tree, Rcpp::IntegerVector richness, SEXP edge, SEXP edgeLength);

// `runs` draws of each community under the uniform null model: the tips
// drawn uniformly from the tree (uniform_tip_draws.h) take the community's
// weights in turn. A list of PD, MPD and MNTD as runs x communities
// matrices, NULL where not asked. Draws R's random numbers (R_unif_index),
// so R's seed decides them. Checks `runs` (NA or negative is an error) and
// the richness (above the tip count) after the tree.
SEXP rcpp_uniformNullDraws(SEXP tree, Rcpp::IntegerVector starts, Rcpp::NumericVector weights,
                           Rcpp::LogicalVector measures, int runs, SEXP edge, SEXP edgeLength);

// The rooted PD of the union of each pair of communities (community_pairs.h),
// in the order of R's dist objects: (2, 1), (3, 1), ..., (m, 1), (3, 2), ...
// Communities as above, their weights unread. Cost: O(m^2 k) for m
// communities of k tips.
SEXP rcpp_unionDiversity(SEXP tree, Rcpp::IntegerVector tips, Rcpp::IntegerVector starts, SEXP edge,
                         SEXP edgeLength);

// The entries above 0 of a sites x species matrix (double, integer or
// logical), by site and then by species: a list of `species` and `sites`
// (1-based column and row of each) and `values`; NULL when the matrix
// holds a missing value. One pass over the matrix, and a counting sort of
// the entries by site. Reads nothing else, inserts nothing. Checks: the
// type, then that it is a matrix.
SEXP rcpp_presentEntries(SEXP matrix);

}  // namespace dendrokit

#endif
