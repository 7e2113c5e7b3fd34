#ifndef DENDROKIT_UNIFORM_TIP_DRAWS_H
#define DENDROKIT_UNIFORM_TIP_DRAWS_H

// Communities drawn uniformly from the tips of a tree, k tips at a time
// with every k-subset equally likely, by a partial Fisher-Yates shuffle of
// a pool of all tips: the first k places of the pool after k swaps. The
// pool is left shuffled, which keeps every later draw uniform, so a draw
// costs O(k) whatever the tree's size. The random numbers come from the
// caller (`uniform_index(m)`, uniform on 0 .. m - 1), so that R's generator
// and seed decide them.
#include "core/diversity/community_subtree.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace dendrokit {

class UniformTipDraws {
public:
  explicit UniformTipDraws(const RankedTree& tree);

  std::uint32_t tip_count() const { return static_cast<std::uint32_t>(pool.size()); }

  // k tips (k <= tip_count()) into `tips`, in the order drawn, which takes
  // `weights` in turn (the community's own weights, so that a weighted
  // measure keeps them while its tips change).
  template <typename UniformIndex>
  void draw(const double* weights, std::uint32_t k, UniformIndex uniform_index, std::vector<WeightedTip>& tips) {
    tips.clear();
    const std::uint32_t size = tip_count();
    for (std::uint32_t place = 0; place < k; ++place) {
      const std::uint32_t chosen = place + static_cast<std::uint32_t>(uniform_index(size - place));
      std::swap(pool[place], pool[chosen]);
      tips.push_back(WeightedTip{pool[place], weights[place]});
    }
  }

private:
  // The ranks of the tips, in an order the draws keep shuffling.
  std::vector<std::uint32_t> pool;
};

}  // namespace dendrokit

#endif
