#include "core/summaries/height_summary.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
  double* const end = values + count;
  if (2 * starts >= count) {
    std::sort(values, end);
  } else {
    // The median's order statistic first, which halves the ranges that
    // hold the lowest `starts` values and the highest `starts`, each then
    // sorted; below the median, the largest is the other middle value.
    double* const half = values + count / 2;
    std::nth_element(values, half, end);
    std::nth_element(values, values + starts, half);
    std::sort(values, values + starts);
    std::nth_element(half + 1, end - starts, end);
    std::sort(end - starts, end);
    if (count % 2 == 0) std::iter_swap(half - 1, std::max_element(values + starts, half));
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
