#ifndef DENDROKIT_COMMUNITY_PAIRS_H
#define DENDROKIT_COMMUNITY_PAIRS_H

// The phylogenetic diversity that two communities hold together: the rooted
// PD of the union of their tips, from the two lists sorted by rank merged
// in one pass, so a pair costs O(k) for k tips in all. The shared and the
// unique lengths of a pair follow from it and the two PDs:
// shared = PD(a) + PD(b) - PD(a or b), unique = PD(a or b) - shared, which
// give the phylogenetic Sorensen similarity and unweighted UniFrac.
#include "core/diversity/community_measures.h"

#include <vector>

namespace dendrokit {

// `first` and `second` sorted by rank and distinct (sort_community_tips);
// `merged` is scratch space reused from pair to pair.
double union_diversity(const RankedLengths& tree, const std::vector<WeightedTip>& first,
                       const std::vector<WeightedTip>& second, std::vector<WeightedTip>& merged);

}  // namespace dendrokit

#endif
