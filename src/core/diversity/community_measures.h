#ifndef DENDROKIT_COMMUNITY_MEASURES_H
#define DENDROKIT_COMMUNITY_MEASURES_H

// The measures of one community from its subtree (community_subtree.h), in
// time linear in its size:
// - phylogenetic diversity: the lengths of the subtree's edges, plus with
//   `rooted` the root distance of its first node (the way up to the root of
//   the tree), as picante's pd(include.root = TRUE) counts it;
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

double phylogenetic_diversity(const CommunitySubtree& subtree, bool rooted);
double mean_pairwise_distance(const CommunitySubtree& subtree, bool weighted);
double mean_nearest_taxon_distance(const CommunitySubtree& subtree, bool weighted);

}  // namespace dendrokit

#endif
