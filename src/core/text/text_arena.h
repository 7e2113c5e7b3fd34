#ifndef DENDROKIT_TEXT_ARENA_H
#define DENDROKIT_TEXT_ARENA_H

// Texts that a reader makes and that are no run of its input (labels it
// unquoted or joined, translated labels), kept for the whole read. Each text
// stays at the address it was given until the arena is destroyed: the spans
// of every tree read point into it, so trees can be copied and moved freely
// (a vector of trees that grows copies them) without a span going stale.
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace dendrokit {

// A run of bytes: in the input, or in a TextArena.
struct TextSpan {
  const char* data = nullptr;
  std::size_t size = 0;
  std::string_view view() const { return std::string_view(data, size); }
};

class TextArena {
public:
  // A copy of the `size` bytes at `data`, which never moves.
  TextSpan keep(const char* data, std::size_t size);

private:
  // Texts are packed into blocks of this size; a longer one gets a block of
  // its own. Blocks are never resized, only added.
  static constexpr std::size_t block_size = std::size_t(1) << 16;
  std::vector<std::unique_ptr<char[]>> blocks;
  char* free_space = nullptr;
  std::size_t free_size = 0;
};

}  // namespace dendrokit

#endif
