#ifndef DENDROKIT_COMMUNITY_MEASURES_H
#define DENDROKIT_COMMUNITY_MEASURES_H

// The measures of one community, in time linear in its size:
// - phylogenetic diversity, from its tips sorted by rank alone: the sum of
//   their root distances less those of the common ancestors of neighbours
//   is the length of the edges from the root down to them, as picante's
//   pd(include.root = TRUE) counts it; less also the root distance of the
//   common ancestor of the first and last, it is the length of the subtree
//   spanning them (half the tour that visits them in order). Paired
//   doubles throughout, rounded once;
// and from its subtree (community_subtree.h):
// - mean pairwise distance: each edge adds its length times the pairs of
//   tips it parts, c (k - c) for c tips below it, over the k (k - 1) / 2
//   pairs; weighted, W (A - W) for weight W below it and A in all, over
//   A^2 / 2, since picante's weighted mean takes the whole matrix, whose
//   diagonal (a tip with itself, at distance 0) weighs a^2;
// - mean nearest taxon distance: for each tip, the nearest other tip, by a
//   pass up (the nearest tip below each node) and a pass down (the nearest
//   outside it), averaged, or weighted by the tips' weights.
// The means need two tips or more; their callers say what fewer give.
#include "core/diversity/community_subtree.h"

namespace dendrokit {

// `tips` sorted by rank and distinct (sort_community_tips).
double phylogenetic_diversity(const RankedLengths& tree, const std::vector<WeightedTip>& tips, bool rooted);
double mean_pairwise_distance(const CommunitySubtree& subtree, bool weighted);
double mean_nearest_taxon_distance(const CommunitySubtree& subtree, bool weighted);

}  // namespace dendrokit

#endif
