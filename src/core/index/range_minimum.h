#ifndef DENDROKIT_RANGE_MINIMUM_H
#define DENDROKIT_RANGE_MINIMUM_H

#include "core/common/huge_pages.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dendrokit {

// The position of a smallest value in any range of a fixed array of ints, in
// constant time, as in Fischer and Heun's scheme simplified by bit masks:
// within a block of 32, each position keeps a mask of the positions before
// it that are smaller than everything between them and it (the stack of
// minima a left-to-right scan would hold there), so the minimum of a range
// ending at that position is the lowest such position the range still
// contains; whole blocks between come from a sparse table over the blocks'
// minima, two lookups. About 4 bytes per value beside the values.
class RangeMinimum {
public:
  RangeMinimum() = default;
  explicit RangeMinimum(LargeVector<int> values);

  int value(std::uint32_t position) const { return values[position]; }

  // A position in [first, last] (inclusive, first <= last) holding the
  // smallest value there.
  std::uint32_t position_of_minimum(std::uint32_t first, std::uint32_t last) const {
    const std::uint32_t first_block = first / block_size;
    const std::uint32_t last_block = last / block_size;
    if (first_block == last_block) return scan(first, last + 1);
    std::uint64_t best = packed(scan(first, (first_block + 1) * block_size));
    best = std::min(best, packed(scan(last_block * block_size, last + 1)));
    if (last_block > first_block + 1) best = std::min(best, blocks_minimum(first_block + 1, last_block - 1));
    return static_cast<std::uint32_t>(best);
  }

  // Asks for the memory that position_of_minimum(first, last) reads, so
  // that a batch of queries can wait for it together.
  void prefetch(std::uint32_t first, std::uint32_t last) const {
    const std::uint32_t first_block = first / block_size;
    const std::uint32_t last_block = last / block_size;
    __builtin_prefetch(minima_before.data() + last);
    __builtin_prefetch(values.data() + last);
    if (first_block == last_block) return;
    __builtin_prefetch(minima_before.data() + (first_block + 1) * block_size - 1);
    __builtin_prefetch(values.data() + first);
    if (last_block > first_block + 1) {
      const std::uint32_t count = last_block - first_block - 1;
      const std::vector<std::uint64_t>& table = levels[31 - __builtin_clz(count)];
      __builtin_prefetch(table.data() + first_block + 1);
      __builtin_prefetch(table.data() + last_block - (1U << (31 - __builtin_clz(count))));
    }
  }

private:
  static constexpr std::uint32_t block_size = 32;

  // A value and its position in one word, so that the smaller word holds
  // the smaller value (values are shifted to be non-negative).
  std::uint64_t packed(std::uint32_t position) const {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(values[position]) ^ 0x80000000U) << 32) | position;
  }

  // The minimum of [from, to) within one block.
  std::uint32_t scan(std::uint32_t from, std::uint32_t to) const {
    const std::uint32_t last = to - 1;
    const std::uint32_t offset = from % block_size;
    const std::uint32_t candidates = minima_before[last] & (~0U << offset);
    return last - last % block_size + static_cast<std::uint32_t>(__builtin_ctz(candidates));
  }

  std::uint64_t blocks_minimum(std::uint32_t first_block, std::uint32_t last_block) const;

  LargeVector<int> values;
  // Bit i of minima_before[p]: offset i of p's block holds a value smaller
  // than every value after it up to p, p itself included (ties go to the
  // later position).
  LargeVector<std::uint32_t> minima_before;
  // levels[k][b]: the packed minimum of blocks b .. b + 2^k - 1.
  std::vector<std::vector<std::uint64_t>> levels;
};

}  // namespace dendrokit

#endif
