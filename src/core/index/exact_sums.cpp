#include "core/index/exact_sums.h"

#include "core/text/missing_lengths.h"

#include <cstddef>
#include <utility>

namespace dendrokit {

void ExactSum::add(double value) {
  if (!std::isfinite(value)) {
    // An NA met makes the sum NA whatever else is added, before or after:
    // IEEE addition keeps the payload of one of two NaNs, which one
    // depending on their order, and R tells NA from NaN by it.
    if (is_r_missing_length(value)) {
      special = value;
    } else if (!is_r_missing_length(special)) {
      special += value;
    }
    has_special = true;
    return;
  }
  // Each partial, smallest first, is added exactly: the rounded sum carries
  // on and the rounding error, if any, stays as a partial.
  std::size_t kept = 0;
  for (double partial : partials) {
    if (std::fabs(value) < std::fabs(partial)) std::swap(value, partial);
    const double high = value + partial;
    const double low = partial - (high - value);
    if (low != 0) partials[kept++] = low;
    value = high;
  }
  partials.resize(kept);
  partials.push_back(value);
}

double ExactSum::rounded() const {
  if (has_special) return special;
  if (partials.empty()) return 0;
  // From the largest partial down, until an addition rounds: the total
  // lies between that sum and its neighbour, and the partials below tell
  // on which side of the halfway point, which decides a tie.
  std::size_t next = partials.size() - 1;
  double high = partials[next];
  double low = 0;
  while (next > 0) {
    const double before = high;
    const double partial = partials[--next];
    high = before + partial;
    low = partial - (high - before);
    if (low != 0) break;
  }
  if (next > 0 && ((low < 0 && partials[next - 1] < 0) || (low > 0 && partials[next - 1] > 0))) {
    const double doubled = low * 2;
    const double moved = high + doubled;
    if (doubled == moved - high) high = moved;
  }
  return high;
}

}  // namespace dendrokit
