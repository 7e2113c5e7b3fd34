/*
 * Reduces a weighted tip list to the small tree it spans, held as parallel vectors indexed by
 * place. Sorting and merging must come first, because the second step takes ancestors of
 * neighbouring tips and stores one weight per rank. Places follow rank order, so parents come
 * before their children and both loops over parents rely on that.
 */
#include "core/diversity/community_subtree.h"

#include <algorithm>

namespace dendrokit {

void sort_community_tips(std::vector<WeightedTip>& tips) {
  std::sort(tips.begin(), tips.end(), [](const WeightedTip& a, const WeightedTip& b) { return a.rank < b.rank; });
  // The write position never passes the read position, so the list is compacted in place: ranks 3,
  // 3, 7 with weights 1, 2, 1 become 3 and 7 with weights 3 and 1.
  std::size_t kept = 0;
  for (std::size_t place = 0; place < tips.size(); ++place) {
    if (kept > 0 && tips[kept - 1].rank == tips[place].rank) {
      tips[kept - 1].weight += tips[place].weight;
    } else {
      tips[kept++] = tips[place];
    }
  }
  tips.resize(kept);
}

void induce_community_subtree(const RankedLengths& tree, const std::vector<WeightedTip>& tips,
                              CommunitySubtree& subtree) {
  const RankedTree& ranked = *tree.tree;
  std::vector<std::uint32_t>& ranks = subtree.ranks;
  ranks.clear();
  for (const WeightedTip& tip : tips) ranks.push_back(tip.rank);
  for (std::size_t place = 1; place < tips.size(); ++place) {
    ranks.push_back(ranked.common_ancestor(tips[place - 1].rank, tips[place].rank));
  }
  std::sort(ranks.begin(), ranks.end());
  // Neighbouring pairs can share an ancestor: three tips directly below one node push that node
  // twice.
  ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());

  const std::size_t count = ranks.size();
  subtree.parents.assign(count, none);
  subtree.lengths.assign(count, 0.0);
  subtree.weights.assign(count, 0.0);
  subtree.ends.resize(count);
  if (count == 0) return;
  const auto place_of = [&](std::uint32_t rank) {
    return static_cast<std::uint32_t>(std::lower_bound(ranks.begin(), ranks.end(), rank) - ranks.begin());
  };
  for (std::size_t place = 1; place < count; ++place) {
    const std::uint32_t parent = place_of(ranked.common_ancestor(ranks[place - 1], ranks[place]));
    subtree.parents[place] = parent;
    const PairedDouble length =
        add_paired(tree.distances[ranks[place]].node, negated(tree.distances[ranks[parent]].node));
    subtree.lengths[place] = length.high;
  }
  for (const WeightedTip& tip : tips) subtree.weights[place_of(tip.rank)] = tip.weight;
  // Backwards, each node's end is known before its parent reads it.
  for (std::size_t place = count; place-- > 0;) subtree.ends[place] = static_cast<std::uint32_t>(place + 1);
  // Stops before place 0, whose parent is none and would index past the vector.
  for (std::size_t place = count; place-- > 1;) {
    std::uint32_t& parent_end = subtree.ends[subtree.parents[place]];
    parent_end = std::max(parent_end, subtree.ends[place]);
  }
}

}  // namespace dendrokit
