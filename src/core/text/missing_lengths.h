#ifndef DENDROKIT_MISSING_LENGTHS_H
#define DENDROKIT_MISSING_LENGTHS_H

// The two missing lengths that tree text tells apart, as ape does: NaN for a
// length the text leaves out (":" alone, or no ":"), and R's NA for one it
// spells "NA" (as ape::write.tree() writes R's NA). R's NA is a NaN whose
// low word is 1954; R itself tells them apart by that word (R_IsNA), and
// so do the writer and the reader here, without R's headers.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace dendrokit {

constexpr double absent_length = std::numeric_limits<double>::quiet_NaN();

inline double r_missing_length() {
  const std::uint64_t bits = 0x7ff00000000007a2ULL;
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline bool is_r_missing_length(double value) {
  if (!std::isnan(value)) return false;
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return (bits & 0xffffffffULL) == 1954;
}

}  // namespace dendrokit

#endif
