#include "core/diversity/community_measures.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace dendrokit {

double phylogenetic_diversity(const RankedLengths& tree, const std::vector<WeightedTip>& tips, bool rooted) {
  if (tips.empty()) return 0;
  const RankedTree& ranked = *tree.tree;
  PairedDouble total = tree.distances[tips[0].rank].node;
  for (std::size_t place = 1; place < tips.size(); ++place) {
    total = add_paired(total, tree.distances[tips[place].rank].node);
    // The common ancestor is the parent of the shallowest rank between.
    const std::uint32_t below = ranked.child_of_common_ancestor(tips[place - 1].rank, tips[place].rank);
    total = add_paired(total, negated(tree.distances[below].parent));
  }
  if (!rooted) {
    const std::uint32_t meeting = ranked.common_ancestor(tips.front().rank, tips.back().rank);
    total = add_paired(total, negated(tree.distances[meeting].node));
  }
  return total.high;
}

double mean_pairwise_distance(const CommunitySubtree& subtree, bool weighted) {
  const std::size_t count = subtree.ranks.size();
  // The weight below each node, gathered backwards into the parents.
  std::vector<long double> below(count);
  for (std::size_t place = 0; place < count; ++place) {
    below[place] = weighted ? subtree.weights[place] : (subtree.weights[place] != 0 ? 1 : 0);
  }
  for (std::size_t place = count; place-- > 1;) below[subtree.parents[place]] += below[place];
  const long double all = count == 0 ? 0 : below[0];
  long double sum = 0;
  for (std::size_t place = 1; place < count; ++place) sum += subtree.lengths[place] * below[place] * (all - below[place]);
  const long double pairs = weighted ? all * all / 2 : all * (all - 1) / 2;
  return static_cast<double>(sum / pairs);
}

double mean_nearest_taxon_distance(const CommunitySubtree& subtree, bool weighted) {
  const std::size_t count = subtree.ranks.size();
  const double far = std::numeric_limits<double>::infinity();
  // The nearest tip below each node (0 at a tip), and the two nearest
  // through different children, so that a child can take the best of its
  // siblings'.
  std::vector<double> below(count), best(count, far), second(count, far);
  std::vector<std::uint32_t> best_child(count, none);
  for (std::size_t place = count; place-- > 0;) {
    below[place] = subtree.ends[place] == place + 1 ? 0 : best[place];
    if (place == 0) break;
    const std::uint32_t parent = subtree.parents[place];
    const double through = below[place] + subtree.lengths[place];
    if (through < best[parent]) {
      second[parent] = best[parent];
      best[parent] = through;
      best_child[parent] = static_cast<std::uint32_t>(place);
    } else if (through < second[parent]) {
      second[parent] = through;
    }
  }
  // The nearest tip outside each node's subtree, from the root down.
  std::vector<double> outside(count, far);
  long double sum = 0, weights = 0;
  for (std::size_t place = 1; place < count; ++place) {
    const std::uint32_t parent = subtree.parents[place];
    const double sibling = best_child[parent] == place ? second[parent] : best[parent];
    outside[place] = subtree.lengths[place] + std::min(outside[parent], sibling);
    if (subtree.ends[place] == place + 1) {
      const double weight = weighted ? subtree.weights[place] : 1;
      sum += weight * outside[place];
      weights += weight;
    }
  }
  return static_cast<double>(sum / weights);
}

}  // namespace dendrokit
