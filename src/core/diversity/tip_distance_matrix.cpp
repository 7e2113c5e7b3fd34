/*
 * Fills a symmetric k x k matrix by visiting each inner node of the subtree and pairing the tips
 * of each child with those of the children before it, so a pair is met once, at its common
 * ancestor. Prefix counts of tips turn each child's range of places into a range of tips, and
 * row_of maps those tips to their rows in the target.
 */
#include "core/diversity/tip_distance_matrix.h"

#include <vector>

namespace dendrokit {

void tip_distance_matrix(const TreeIndex& index, const RankedLengths& tree, const CommunitySubtree& subtree,
                         const std::uint32_t* tip_places, std::size_t k, double* out, InterruptCountdown& work) {
  const CladeCache& cache = index.clade_cache;
  const RankedTree& ranked = *tree.tree;
  const std::size_t count = subtree.ranks.size();
  // The tips before each place, so that the tips of a subtree are those
  // from tips_before[place] to tips_before[end].
  std::vector<std::uint32_t> tips_before(count + 1, 0);
  std::vector<std::uint32_t> tip_ranks;
  for (std::size_t place = 0; place < count; ++place) {
    // A node whose range ends at the next place has nothing below it, so it is a tip.
    const bool tip = subtree.ends[place] == place + 1;
    tips_before[place + 1] = tips_before[place] + (tip ? 1 : 0);
    if (tip) tip_ranks.push_back(subtree.ranks[place]);
  }
  const std::size_t tips = tip_ranks.size();
  // Distinct tips (the usual call) are written straight to their places in
  // `out`; repeats go through a matrix of the distinct tips, gathered after.
  const bool distinct = tips == k;
  std::vector<double> sorted(distinct ? 0 : tips * tips, 0.0);
  std::vector<std::size_t> row_of(tips);
  for (std::size_t at = 0; at < tips; ++at) row_of[at] = at;
  if (distinct) {
    // Inverts tip_places, which is a permutation when no tip repeats: places 2, 0, 1 give row_of
    // 1, 2, 0.
    for (std::size_t at = 0; at < k; ++at) row_of[tip_places[at]] = at;
    // The pair loops only meet two different tips, so the diagonal must be set here; the other
    // matrix starts as zeros.
    for (std::size_t at = 0; at < k; ++at) out[at + k * at] = 0;
  }
  double* const target = distinct ? out : sorted.data();
  const std::size_t stride = distinct ? k : tips;
  const auto slot_of = [&](std::uint32_t rank) { return index.slots.find(ranked.id_at(rank)); };
  for (std::size_t node = 0; node < count; ++node) {
    const std::uint32_t end = subtree.ends[node];
    if (end == node + 1) continue;
    // Added once for each tip of a pair, which takes the node's root distance off twice: tips at 5
    // and 4 meeting at 2 are 3 + 2 = 5 apart.
    const PairedDouble meeting = negated(tree.distances[subtree.ranks[node]].node);
    // Each child against the children before it.
    for (std::uint32_t child = static_cast<std::uint32_t>(node) + 1; child < end; child = subtree.ends[child]) {
      const std::uint32_t first = tips_before[child], last = tips_before[subtree.ends[child]];
      // The node itself is no tip, so this is the first tip below it. For the first child it
      // equals `first`, and the inner loop does nothing.
      const std::uint32_t earlier = tips_before[node + 1];
      for (std::uint32_t b = first; b < last; ++b) {
        const PairedDouble from_b = add_paired(tree.distances[tip_ranks[b]].node, meeting);
        double* const column_b = target + stride * row_of[b];
        for (std::uint32_t a = earlier; a < first; ++a) {
          const PairedDouble total = add_paired(add_paired(tree.distances[tip_ranks[a]].node, meeting), from_b);
          double distance = total.high;
          if (!proves_rounding(total, cache.distance_error)) {
            distance = path_length_by_edges(index, cache, slot_of(tip_ranks[a]), slot_of(tip_ranks[b]),
                                            slot_of(subtree.ranks[node]));
          }
          column_b[row_of[a]] = distance;
          target[row_of[b] + stride * row_of[a]] = distance;
        }
        work.add(first - earlier);
      }
    }
  }
  if (distinct) return;
  for (std::size_t column = 0; column < k; ++column) {
    const double* from = sorted.data() + tips * tip_places[column];
    double* to = out + k * column;
    // Two rows given the same tip read the zero diagonal of the smaller matrix.
    for (std::size_t row = 0; row < k; ++row) to[row] = from[tip_places[row]];
    work.add(k);
  }
}

}  // namespace dendrokit
