/*
 * Builds the tables behind constant-time range-minimum queries and does the lookup across whole
 * blocks. The constructor fills minima_before block by block, then takes each block's minimum
 * through scan, which reads those masks, and last combines the minima into windows of doubling
 * width.
 */
#include "core/index/range_minimum.h"

#include <algorithm>
#include <utility>

namespace dendrokit {

// Definitions that C++14 asks for when the constants are bound to references.
constexpr std::uint32_t RangeMinimum::block_size;

RangeMinimum::RangeMinimum(LargeVector<int> values_) : values(std::move(values_)) {
  const std::size_t block_count = (values.size() + block_size - 1) / block_size;
  if (block_count == 0) return;
  minima_before.resize(values.size());
  for (std::size_t block_start = 0; block_start < values.size(); block_start += block_size) {
    std::uint32_t stack = 0;
    const std::size_t block_end = std::min(values.size(), block_start + block_size);
    for (std::size_t position = block_start; position < block_end; ++position) {
      // Positions whose value is not smaller than this one's leave the stack.
      while (stack != 0) {
        const std::uint32_t top = 31 - static_cast<std::uint32_t>(__builtin_clz(stack));
        if (values[block_start + top] < values[position]) break;
        stack &= ~(1U << top);
      }
      // For values 3, 1, 2 the masks are 001, 010 and 110 in binary: 1 evicts 3, then 2 stays
      // above 1.
      stack |= 1U << (position - block_start);
      minima_before[position] = stack;
    }
  }
  std::vector<std::uint64_t> single(block_count);
  for (std::size_t block = 0; block < block_count; ++block) {
    const std::uint32_t first = static_cast<std::uint32_t>(block * block_size);
    const std::uint32_t end = static_cast<std::uint32_t>(std::min(values.size(), (block + 1) * block_size));
    single[block] = packed(scan(first, end));
  }
  levels.push_back(std::move(single));
  for (std::size_t width = 2; width <= block_count; width *= 2) {
    const std::vector<std::uint64_t>& below = levels.back();
    // Every window ends within the last block, so 5 blocks give levels of 5, 4 and 2 entries.
    std::vector<std::uint64_t> level(block_count - width + 1);
    for (std::size_t block = 0; block < level.size(); ++block) {
      level[block] = std::min(below[block], below[block + width / 2]);
    }
    // This may reallocate levels and invalidate below, so it follows the last read.
    levels.push_back(std::move(level));
  }
}

std::uint64_t RangeMinimum::blocks_minimum(std::uint32_t first_block, std::uint32_t last_block) const {
  const std::uint32_t count = last_block - first_block + 1;
  // Needs count >= 1, as __builtin_clz(0) is undefined.
  const int level = 31 - __builtin_clz(count);
  const std::vector<std::uint64_t>& table = levels[level];
  // The two windows may overlap, which a minimum tolerates: blocks 1 to 5 use level 2, entries 1
  // and 2.
  return std::min(table[first_block], table[last_block + 1 - (1U << level)]);
}

}  // namespace dendrokit
