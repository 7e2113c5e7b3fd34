#ifndef DENDROKIT_UNIFORM_NULL_MOMENTS_H
#define DENDROKIT_UNIFORM_NULL_MOMENTS_H

// The exact mean and standard deviation of a measure over the communities
// of k tips drawn uniformly from the n tips of a tree (every k-subset
// equally likely), for phylogenetic diversity (rooted, as picante's
// pd(include.root = TRUE)) and the mean pairwise distance.
//
// PD is the total length L less the lengths of the edges no drawn tip lies
// below: with Y_e that event for an edge of m_e tips, P(Y_e) = g(m_e) and,
// for two edges, P(Y_e and Y_f) = g(size of the union of their tips), where
// g(m) = C(n - m, k) / C(n, k). The union is the upper edge's tips for nested
// edges and m_e + m_f for disjoint ones, so
//   E[PD] = L - sum_e l_e g(m_e),
//   Var[PD] = sum_e l_e^2 g(m_e) + 2 sum_e l_e g(m_e) B_e
//             + sum_s W(s) g(s) - (sum_e l_e g(m_e))^2,
// with B_e the length strictly below e and W(s) the sum of l_e l_f over the
// ordered disjoint pairs with m_e + m_f = s: all ordered pairs by tip counts
// (a product over the distinct tip counts), less the nested pairs (a climb
// from each edge to the root) and each edge with itself. W does not depend
// on k, so it is made once, and each k then costs one pass over s.
//
// MPD is T / C(k, 2) for T the sum of the drawn pairs' distances. With the
// sums over all pairs of tips of d (D), of d^2 (S2), and over the tips of
// the square of each tip's sum of distances (R2), the ordered pairs of
// pairs that are one pair, share one tip or share none add S2,
// S3 = R2 - 2 S2 and D^2 - S2 - S3, drawn with probabilities p2, p3 and p4,
// p_j = k (k - 1) ... (k - j + 1) / (n (n - 1) ... (n - j + 1)):
//   E[MPD] = D / C(n, 2),  E[T^2] = S2 p2 + S3 p3 + S4 p4.
// S2 comes from one pass up (tips, sums and sums of squares of distances
// below each node), R2 from one pass down.
//
// Cost: O(n) for the MPD sums; O(d^2 + the sum of the tips' depths) for W,
// d the number of distinct clade sizes; then O(n) per richness for PD and
// O(1) for MPD. Sums are kept in long double.
#include "core/common/interrupts.h"
#include "core/diversity/community_subtree.h"

#include <cstdint>
#include <vector>

namespace dendrokit {

struct NullMoments {
  double mean;
  double sd;
};

class UniformNullMoments {
public:
  UniformNullMoments(const RankedLengths& tree, InterruptCountdown& work);

  std::uint32_t tip_count() const { return tips; }
  // For 0 <= k <= n.
  NullMoments phylogenetic_diversity(std::uint32_t k) const;
  // For 2 <= k <= n.
  NullMoments mean_pairwise_distance(std::uint32_t k) const;

private:
  std::uint32_t tips = 0;
  long double total_length = 0;
  // By tip count m: the lengths of the edges of m tips, their squares, and
  // their products with the lengths below them.
  std::vector<long double> length_by_tips, square_by_tips, nested_by_tips;
  // W(s) above, by s.
  std::vector<long double> disjoint_by_tips;
  // D, S2 and R2 above.
  long double distance_sum = 0, square_sum = 0, row_square_sum = 0;
};

}  // namespace dendrokit

#endif
