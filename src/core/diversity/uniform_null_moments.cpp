/*
 * Gathers tree-wide sums once in the constructor, so that the moments for each richness k need no
 * further look at the tree. A pass from the last rank to the first collects tip counts and
 * distances below each node, a pass the other way extends them to all tips, and the edges are then
 * grouped by tip count. The two const methods combine these sums with the chances that a draw of k
 * tips misses an edge or includes given tips.
 */
#include "core/diversity/uniform_null_moments.h"

#include <algorithm>
#include <cmath>

namespace dendrokit {

namespace {

// g(m) = C(n - m, k) / C(n, k) for m = 0 .. n, by its ratios
// g(m + 1) / g(m) = (n - m - k) / (n - m).
std::vector<long double> missed_probabilities(std::uint32_t n, std::uint32_t k) {
  std::vector<long double> missed(n + 1, 0.0L);
  long double value = 1;
  for (std::uint32_t m = 0; m + k <= n; ++m) {
    missed[m] = value;
    value *= static_cast<long double>(n - m - k) / static_cast<long double>(n - m);
  }
  return missed;
}

}  // namespace

UniformNullMoments::UniformNullMoments(const RankedLengths& tree, InterruptCountdown& work) {
  const RankedTree& ranked = *tree.tree;
  const std::uint32_t count = static_cast<std::uint32_t>(ranked.rank_count());
  std::vector<std::uint32_t> below_tips(count, 0);
  std::vector<long double> lengths(count, 0), below_length(count, 0);
  std::vector<bool> is_tip(count, true);
  for (std::uint32_t rank = 1; rank < count; ++rank) {
    is_tip[ranked.parent_at(rank)] = false;
    const PairedDouble length = add_paired(tree.distances[rank].node, negated(tree.distances[rank].parent));
    lengths[rank] = length.high;
  }
  // The pass up: tips below, length below, and for the pairs of tips below
  // each node the sums of distances and squared distances to it.
  std::vector<long double> distances_below(count, 0), squares_below(count, 0);
  // Pre-order ranks put children after their parent, so going backwards a node's sums are complete
  // before they are passed up.
  for (std::uint32_t rank = count; rank-- > 0;) {
    if (is_tip[rank]) below_tips[rank] = 1;
    work.step();
    if (rank == 0) break;
    const std::uint32_t parent = ranked.parent_at(rank);
    const long double length = lengths[rank];
    const long double tips_here = below_tips[rank];
    // Moving the reference point up by the edge adds its length l to each distance d, so the sum
    // gains l per tip and the squares follow (d + l)^2 = d^2 + 2 l d + l^2.
    const long double distances = distances_below[rank] + tips_here * length;
    const long double squares = squares_below[rank] + 2 * length * distances_below[rank] + tips_here * length * length;
    // Pairs this child's tips with those already gathered at the parent, so it must run before the
    // additions below or tips would pair with themselves. For tips at 2 and then 1 below the root,
    // the second step adds 1 * 1 + 1 * 4 + 2 * 2 * 1 = 9, the square of their distance 3.
    square_sum += below_tips[parent] * squares + tips_here * squares_below[parent] +
                  2 * distances_below[parent] * distances;
    below_tips[parent] += below_tips[rank];
    distances_below[parent] += distances;
    squares_below[parent] += squares;
    below_length[parent] += below_length[rank] + length;
  }
  tips = count == 0 ? 0 : below_tips[0];
  // The pass down: each node's sum of distances to every tip.
  std::vector<long double> row_sums(count, 0);
  if (count > 0) row_sums[0] = distances_below[0];
  for (std::uint32_t rank = 1; rank < count; ++rank) {
    const long double tips_here = below_tips[rank];
    // Crossing the edge downwards brings the tips below nearer by its length and takes the others
    // further away by as much, hence tips - 2 * tips_here.
    row_sums[rank] = row_sums[ranked.parent_at(rank)] + lengths[rank] * (static_cast<long double>(tips) - 2 * tips_here);
    if (is_tip[rank]) row_square_sum += row_sums[rank] * row_sums[rank];
    // An edge lies on the path of each pair with one tip below it and one elsewhere.
    distance_sum += lengths[rank] * tips_here * (static_cast<long double>(tips) - tips_here);
    work.step();
  }
  if (count == 1) row_square_sum = 0;

  // The edges by tip count.
  length_by_tips.assign(tips + 1, 0);
  square_by_tips.assign(tips + 1, 0);
  nested_by_tips.assign(tips + 1, 0);
  for (std::uint32_t rank = 1; rank < count; ++rank) {
    const std::uint32_t m = below_tips[rank];
    length_by_tips[m] += lengths[rank];
    square_by_tips[m] += lengths[rank] * lengths[rank];
    nested_by_tips[m] += lengths[rank] * below_length[rank];
    total_length += lengths[rank];
  }
  // W(s): all ordered pairs by tip counts, less each edge with itself and
  // the nested pairs in both orders.
  disjoint_by_tips.assign(2 * static_cast<std::size_t>(tips) + 1, 0);
  std::vector<std::uint32_t> sizes;
  for (std::uint32_t m = 1; m <= tips; ++m) {
    if (length_by_tips[m] != 0) sizes.push_back(m);
  }
  for (const std::uint32_t a : sizes) {
    for (const std::uint32_t b : sizes) disjoint_by_tips[a + b] += length_by_tips[a] * length_by_tips[b];
    work.add(sizes.size());
  }
  // The product over sizes also paired each edge with itself, which landed at twice its tip count.
  for (std::uint32_t m = 1; m <= tips; ++m) disjoint_by_tips[2 * m] -= square_by_tips[m];
  for (std::uint32_t rank = 1; rank < count; ++rank) {
    // The climb stops at rank 0, which has no edge above it. The factor 2 removes both orders of
    // the pair.
    for (std::uint32_t above = ranked.parent_at(rank); above != 0; above = ranked.parent_at(above)) {
      disjoint_by_tips[below_tips[rank] + below_tips[above]] -= 2 * lengths[rank] * lengths[above];
      work.step();
    }
  }
}

// Needs k <= tips, or the unsigned tips - k wraps. For two tips on edges of 1 and 2 and k = 1, the
// missed length is 3 / 2 and the second moment (1 + 4) / 2, so the mean is 1.5 and the variance
// 2.5 - 2.25 = 0.25, as for draws of 1 or 2.
NullMoments UniformNullMoments::phylogenetic_diversity(std::uint32_t k) const {
  const std::vector<long double> missed = missed_probabilities(tips, k);
  long double missed_length = 0, second_moment = 0;
  for (std::uint32_t m = 1; m + k <= tips; ++m) {
    missed_length += length_by_tips[m] * missed[m];
    second_moment += (square_by_tips[m] + 2 * nested_by_tips[m]) * missed[m];
  }
  const std::uint32_t last = std::min<std::uint32_t>(tips - k, 2 * tips);
  for (std::uint32_t s = 2; s <= last; ++s) second_moment += disjoint_by_tips[s] * missed[s];
  const long double variance = second_moment - missed_length * missed_length;
  // Rounding can leave a variance that should be zero, as when k = tips, slightly negative, so it
  // is clamped before the root.
  return NullMoments{static_cast<double>(total_length - missed_length),
                     static_cast<double>(std::sqrt(std::max(variance, 0.0L)))};
}

NullMoments UniformNullMoments::mean_pairwise_distance(std::uint32_t k) const {
  const long double n = tips;
  const long double p2 = static_cast<long double>(k) * (k - 1) / (n * (n - 1));
  // The guards keep trees of two or three tips from dividing by zero. With k = 2 this is zero, and
  // so is p4.
  const long double p3 = n > 2 ? p2 * (static_cast<long double>(k) - 2) / (n - 2) : 0;
  const long double p4 = n > 3 ? p3 * (static_cast<long double>(k) - 3) / (n - 3) : 0;
  const long double pairs = static_cast<long double>(k) * (k - 1) / 2;
  const long double s3 = row_square_sum - 2 * square_sum;
  const long double s4 = distance_sum * distance_sum - square_sum - s3;
  const long double mean_sum = p2 * distance_sum;
  // When k = n each probability is 1 and the three sums add up to distance_sum squared, so the
  // variance vanishes but for rounding.
  const long double variance = (square_sum * p2 + s3 * p3 + s4 * p4 - mean_sum * mean_sum) / (pairs * pairs);
  return NullMoments{static_cast<double>(distance_sum / (n * (n - 1) / 2)),
                     static_cast<double>(std::sqrt(std::max(variance, 0.0L)))};
}

}  // namespace dendrokit
