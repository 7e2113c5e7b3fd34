#ifndef DENDROKIT_EXACT_SUMS_H
#define DENDROKIT_EXACT_SUMS_H

// The arithmetic of sums of edge lengths, whose answers are the exact sum
// rounded once to the nearest double (ties to even):
// - ExactSum adds doubles without any rounding, as a list of partial sums
//   that do not overlap (Shewchuk's expansions, kept as in Python's fsum),
//   and rounds the total once at the end;
// - PairedDouble holds a value as `high + low`, about twice a double's
//   precision, with the error bounds of its additions stated next to them,
//   so that a caller can tell when a rounded pair is provably the answer.
// u below is 2^-53, the unit roundoff of a double.
#include <boost/container/small_vector.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace dendrokit {

// Knuth's two-sum: `sum` is fl(a + b) and `error` exactly a + b - sum, for
// any finite a and b whose sum does not overflow.
struct TwoSum {
  double sum;
  double error;
};
inline TwoSum two_sum(double a, double b) {
  const double sum = a + b;
  const double b_part = sum - a;
  return TwoSum{sum, (a - (sum - b_part)) + (b - b_part)};
}

class ExactSum {
public:
  // Exact while the absolute values of all finite values added stay below
  // 2^1022 in total (no partial sum can then overflow). Infinite and NaN
  // values are added apart, in IEEE arithmetic, and then are the answer;
  // R's NA (missing_lengths.h) among them makes it NA, as in R's NA + x.
  void add(double value);
  // The exact sum rounded to the nearest double, ties to even.
  double rounded() const;

private:
  // Non-overlapping, in increasing magnitude, summing exactly to the
  // finite values added; most paths need two or three.
  boost::container::small_vector<double, 8> partials;
  double special = 0;
  bool has_special = false;
};

// A value held as high + low with |low| <= half an ulp of high.
struct PairedDouble {
  double high = 0;
  double low = 0;
};

// a + b for finite pairs, with a result that differs from the exact a + b
// by at most (3 + 2u)u²(|a.high| + |b.high|), plus 2^-1074 where the low
// parts fall among the subnormal numbers: the highs are added exactly, and
// only the two additions of the small parts round (each by u times a value
// below (1 + u)u(|a.high| + |b.high|)). Negate a pair to subtract it.
inline PairedDouble add_paired(PairedDouble a, PairedDouble b) {
  const TwoSum highs = two_sum(a.high, b.high);
  const TwoSum renormalized = two_sum(highs.sum, (a.low + b.low) + highs.error);
  return PairedDouble{renormalized.sum, renormalized.error};
}
inline PairedDouble negated(PairedDouble a) { return PairedDouble{-a.high, -a.low}; }

// Whether `high` is the double nearest to every real within `error` of
// high + low: then it is the exact value rounded to nearest, whichever of
// those reals that is. Never for values within `error` of a point halfway
// between two doubles (a tie needs the exact value), nor for non-finite
// inputs.
inline bool proves_rounding(PairedDouble value, double error) {
  if (!std::isfinite(value.high) || !std::isfinite(value.low) || !std::isfinite(error)) return false;
  // The gaps to the neighbours of |high|, from its bits: the one below is
  // half the one above at a power of two, and 0 has the same gap each side.
  const double magnitude = std::fabs(value.high);
  std::uint64_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const std::uint64_t neighbour_bits[2] = {bits + 1, bits == 0 ? 1 : bits - 1};
  double neighbours[2];
  std::memcpy(neighbours, neighbour_bits, sizeof neighbours);
  const double gap = std::fmin(neighbours[0] - magnitude, std::fabs(magnitude - neighbours[1]));
  // Halving a gap is exact for every gap above the smallest; 2^-20 more
  // covers the rounding of the addition on the left.
  return (std::fabs(value.low) + error) * (1 + 0x1p-20) < 0.5 * gap;
}

}  // namespace dendrokit

#endif
