/*
 * Merges two tip lists by rank and takes the rooted diversity of their union.
 */
#include "core/diversity/community_pairs.h"

#include <algorithm>
#include <iterator>

namespace dendrokit {

double union_diversity(const RankedLengths& tree, const std::vector<WeightedTip>& first,
                       const std::vector<WeightedTip>& second, std::vector<WeightedTip>& merged) {
  merged.clear();
  const auto by_rank = [](const WeightedTip& a, const WeightedTip& b) { return a.rank < b.rank; };
  // A tip in both lists enters once, from first, which keeps merged sorted and distinct.
  std::set_union(first.begin(), first.end(), second.begin(), second.end(), std::back_inserter(merged), by_rank);
  return phylogenetic_diversity(tree, merged, true);
}

}  // namespace dendrokit
