#include "core/summaries/height_summary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace dendrokit {

namespace {

constexpr double hpd_mass = 0.95;

// As R's mean() of doubles: a long double sum, refined by the mean of the
// residuals, in the values' order.
double r_mean(const double* values, std::size_t count) {
  long double sum = 0;
  for (std::size_t at = 0; at < count; ++at) sum += values[at];
  sum /= static_cast<long double>(count);
  if (std::isfinite(static_cast<double>(sum))) {
    long double residuals = 0;
    for (std::size_t at = 0; at < count; ++at) residuals += values[at] - sum;
    sum += residuals / static_cast<long double>(count);
  }
  return static_cast<double>(sum);
}

// The values that an HPD interval and a median read, in their places of
// the sorted order: [0, starts) and [count - starts, count) sorted, and the
// median's one or two places right; the rest in any order.
void order_by_selection(double* values, std::size_t count, std::size_t starts) {
  // The median's order statistic first, which halves the ranges that hold
  // the lowest `starts` values and the highest `starts`, each then sorted;
  // below the median, the largest is the other middle value.
  double* const end = values + count;
  double* const half = values + count / 2;
  std::nth_element(values, half, end);
  std::nth_element(values, values + starts, half);
  std::sort(values, values + starts);
  std::nth_element(half + 1, end - starts, end);
  std::sort(end - starts, end);
  if (count % 2 == 0) std::iter_swap(half - 1, std::max_element(values + starts, half));
}

// The same by buckets of equal width between the least and the largest
// value: a value's bucket never decreases with the value, so a counting
// pass puts every value in the range of its bucket, and only the buckets
// that hold the tails and the median are then ordered. Gives false, the
// values untouched, when the buckets cannot split the order so (a range
// that is not finite, or a bucket that holds both a tail and the median).
bool order_by_buckets(double* values, std::size_t count, std::size_t starts, std::vector<double>& scratch) {
  constexpr std::size_t bucket_count = 1024;
  const auto [least, largest] = std::minmax_element(values, values + count);
  const double low = *least;
  const double range = *largest - low;
  if (!(range > 0) || !std::isfinite(range)) return false;
  const double scale = static_cast<double>(bucket_count) / range;
  if (!std::isfinite(scale)) return false;
  const auto bucket_of = [&](double value) {
    return std::min(bucket_count - 1, static_cast<std::size_t>((value - low) * scale));
  };
  std::vector<std::size_t> first(bucket_count + 1, 0);
  for (std::size_t at = 0; at < count; ++at) ++first[bucket_of(values[at]) + 1];
  for (std::size_t bucket = 0; bucket < bucket_count; ++bucket) first[bucket + 1] += first[bucket];
  // The range of buckets around a place: [first[b], first[b + 1]) holds it.
  const auto bucket_at = [&](std::size_t place) {
    return static_cast<std::size_t>(std::upper_bound(first.begin(), first.end(), place) - first.begin()) - 1;
  };
  const std::size_t low_end = first[bucket_at(starts - 1) + 1];
  const std::size_t high_start = first[bucket_at(count - starts)];
  const std::size_t middle_low = (count - 1) / 2, middle_high = count / 2;
  const std::size_t middle_start = first[bucket_at(middle_low)], middle_end = first[bucket_at(middle_high) + 1];
  if (low_end > middle_start || middle_end > high_start) return false;
  scratch.resize(count);
  std::vector<std::size_t> filled(first.begin(), first.end() - 1);
  for (std::size_t at = 0; at < count; ++at) scratch[filled[bucket_of(values[at])]++] = values[at];
  std::copy(scratch.begin(), scratch.end(), values);
  std::nth_element(values, values + starts, values + low_end);
  std::sort(values, values + starts);
  std::nth_element(values + high_start, values + count - starts, values + count);
  std::sort(values + count - starts, values + count);
  std::nth_element(values + middle_start, values + middle_high, values + middle_end);
  if (middle_low != middle_high) {
    std::iter_swap(values + middle_low, std::max_element(values + middle_start, values + middle_high));
  }
  return true;
}

}  // namespace

HeightSummary summarise_heights(double* values, std::size_t count) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (count == 0 || std::any_of(values, values + count, [](double value) { return std::isnan(value); })) {
    return HeightSummary{nan, nan, nan, nan};
  }
  HeightSummary summary{};
  summary.mean = r_mean(values, count);
  if (count == 1) {
    summary.median = summary.lower = summary.upper = values[0];
    return summary;
  }
  // R's round(), ties to even, as nearbyint() in the default rounding mode.
  const std::size_t gap = static_cast<std::size_t>(
      std::max(1.0, std::min(static_cast<double>(count - 1), std::nearbyint(static_cast<double>(count) * hpd_mass))));
  const std::size_t starts = count - gap;
  std::vector<double> scratch;
  // Sorting is cheaper than selection below a few hundred values.
  constexpr std::size_t least_selected = 256;
  if (2 * starts >= count || count < least_selected) {
    std::sort(values, values + count);
  } else if (!order_by_buckets(values, count, starts, scratch)) {
    order_by_selection(values, count, starts);
  }
  const double middle[2] = {values[(count - 1) / 2], values[count / 2]};
  summary.median = count % 2 == 1 ? middle[1] : r_mean(middle, 2);
  std::size_t best = 0;
  for (std::size_t start = 1; start < starts; ++start) {
    if (values[start + gap] - values[start] < values[best + gap] - values[best]) best = start;
  }
  summary.lower = values[best];
  summary.upper = values[best + gap];
  return summary;
}

}  // namespace dendrokit
