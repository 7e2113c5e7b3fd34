#ifndef DENDROKIT_RECYCLED_PAIRS_H
#define DENDROKIT_RECYCLED_PAIRS_H

// The pairs of two vectors, the shorter recycled from its start as base R's
// arithmetic does; no pairs when either vector is empty.
#include <Rinternals.h>

namespace dendrokit {

inline R_xlen_t pair_count(R_xlen_t first_size, R_xlen_t second_size) {
  if (first_size == 0 || second_size == 0) return 0;
  return first_size > second_size ? first_size : second_size;
}

// Calls `visit(pair, first, second)` with the positions in each vector of
// every pair, in order.
template <typename Visit>
void for_each_pair(R_xlen_t first_size, R_xlen_t second_size, Visit visit) {
  const R_xlen_t count = pair_count(first_size, second_size);
  for (R_xlen_t pair = 0, first = 0, second = 0; pair < count; ++pair) {
    visit(pair, first, second);
    if (++first == first_size) first = 0;
    if (++second == second_size) second = 0;
  }
}

}  // namespace dendrokit

#endif
