/*
 * Packs copies of short texts one after another into shared heap blocks, so that only a long text
 * costs an allocation of its own.
 */
#include "core/text/text_arena.h"

#include <cstring>

namespace dendrokit {

constexpr std::size_t TextArena::block_size;

TextSpan TextArena::keep(const char* data, std::size_t size) {
  if (size == 0) return TextSpan{"", 0};
  if (size > free_size) {
    // A text above 16384 bytes gets an exact block and leaves the current one open; a shorter one
    // abandons fewer than 16384 free bytes.
    const std::size_t new_block = size > block_size / 4 ? size : block_size;
    blocks.emplace_back(new char[new_block]);
    if (new_block == size) {
      std::memcpy(blocks.back().get(), data, size);
      return TextSpan{blocks.back().get(), size};
    }
    free_space = blocks.back().get();
    free_size = new_block;
  }
  char* kept = free_space;
  std::memcpy(kept, data, size);
  free_space += size;
  free_size -= size;
  return TextSpan{kept, size};
}

}  // namespace dendrokit
