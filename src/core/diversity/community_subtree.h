#ifndef DENDROKIT_COMMUNITY_SUBTREE_H
#define DENDROKIT_COMMUNITY_SUBTREE_H

// The subtree that a community (a set of tips, each with a weight) induces
// on the ranked tree (ranked_tree.h), which every diversity measure reads:
// its tips in the ranked tree's pre-order and the common ancestors of
// neighbours are all its nodes, and in that order the parent of each node
// but the first is the common ancestor of it and the node before it, so the
// subtree costs k - 1 range minima, a sort and k binary searches for k tips.
// Its first node is the tips' common ancestor (a tip alone is its own).
#include "core/index/clade_cache.h"
#include "core/index/ranked_tree.h"

#include <cstdint>
#include <vector>

namespace dendrokit {

// The ranked tree of a tree index with the root distance of each rank.
struct RankedLengths {
  const RankedTree* tree;
  const RankedDistances* distances;
};

// A tip of a community: its rank in the ranked tree and its weight (its
// abundance, or 1).
struct WeightedTip {
  std::uint32_t rank;
  double weight;
};

// The nodes of the subtree by place, in the ranked tree's pre-order.
struct CommunitySubtree {
  // The rank of each node in the ranked tree.
  std::vector<std::uint32_t> ranks;
  // The place of each node's parent; none for the first.
  std::vector<std::uint32_t> parents;
  // The place after each node's subtree: a subtree is a range of places.
  std::vector<std::uint32_t> ends;
  // The length of the edge above each node, the difference of the two
  // root distances (paired doubles, so within the cache's error bound of
  // the exact sum, then rounded); 0 for the first.
  std::vector<double> lengths;
  // The weight of each tip; 0 for the other nodes.
  std::vector<double> weights;
};

// Sorts `tips` by rank and merges repeated tips (adding their weights).
void sort_community_tips(std::vector<WeightedTip>& tips);

// The subtree of `tips`, sorted and distinct (sort_community_tips), into
// `subtree`, whose vectors are reused from community to community.
void induce_community_subtree(const RankedLengths& tree, const std::vector<WeightedTip>& tips,
                              CommunitySubtree& subtree);

}  // namespace dendrokit

#endif
