#include "core/labels/label_store.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace dendrokit {

namespace {

// What a block of bytes holds: how many NULs, and whether a byte above
// 127. One pass, eight bytes at a time, over bytes that lie together.
struct ByteCounts {
  std::size_t nuls = 0;
  bool above_127 = false;
};

ByteCounts count_bytes(const char* data, std::size_t size) {
  constexpr std::uint64_t lows = 0x7f7f7f7f7f7f7f7full;
  constexpr std::uint64_t highs = 0x8080808080808080ull;
  ByteCounts counts;
  std::uint64_t high_seen = 0;
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + at, 8);
    // The high bit of each byte that is zero, and of no other; few are.
    for (std::uint64_t zeros = ~(((word & lows) + lows) | word | lows); zeros != 0; zeros &= zeros - 1) ++counts.nuls;
    high_seen |= word;
  }
  for (; at < size; ++at) {
    const unsigned char byte = static_cast<unsigned char>(data[at]);
    counts.nuls += byte == 0;
    high_seen |= byte;
  }
  counts.above_127 = (high_seen & highs) != 0;
  return counts;
}

bool needs_wide_starts(std::size_t bytes) { return bytes > std::numeric_limits<std::uint32_t>::max(); }

}  // namespace

// The bytes are sized once and each text copied to its place: no append
// checks its capacity or moves the bytes, label by label.
LabelStore::Builder::Builder(std::size_t count, std::size_t text_bytes) : store(new LabelStore()) {
  const std::size_t bytes = text_bytes + count;
  store->wide = needs_wide_starts(bytes);
  store->bytes.resize(bytes);
  if (store->wide) {
    store->wide_starts.reserve(count + 1);
  } else {
    store->narrow_starts.reserve(count + 1);
  }
}

void LabelStore::Builder::add(const char* data, std::size_t size) {
  const std::size_t needed = filled + size + 1;
  // More than reserved: the offsets may have to widen before this text.
  if (needed > store->bytes.size()) {
    store->bytes.resize(std::max(needed, 2 * store->bytes.size()));
    if (!store->wide && needs_wide_starts(needed)) {
      store->wide_starts.assign(store->narrow_starts.begin(), store->narrow_starts.end());
      store->narrow_starts = std::vector<std::uint32_t>();
      store->wide = true;
    }
  }
  store->add_start(filled);
  char* const text = &store->bytes[filled];
  if (size > 0) std::memcpy(text, data, size);
  text[size] = '\0';
  filled = needed;
  store->longest = std::max(store->longest, size);
  ++store->count;
}

std::shared_ptr<const LabelStore> LabelStore::Builder::finish() {
  store->bytes.resize(filled);
  // Checked once over all the bytes: a NUL inside a text would shift every
  // later one.
  const ByteCounts counts = count_bytes(store->bytes.data(), store->bytes.size());
  if (counts.nuls != store->count) throw std::invalid_argument("a label holds a NUL byte");
  store->ascii = !counts.above_127;
  store->add_start(store->bytes.size());
  return std::shared_ptr<const LabelStore>(store.release());
}

std::shared_ptr<const LabelStore> LabelStore::from_saved_bytes(const char* data, std::size_t size) {
  if (size > 0 && data[size - 1] != '\0') throw std::invalid_argument("saved labels must end with a NUL byte");
  std::unique_ptr<LabelStore> store(new LabelStore());
  store->bytes.assign(data, size);
  store->wide = needs_wide_starts(size);
  const ByteCounts counts = count_bytes(data, size);
  store->count = counts.nuls;
  store->ascii = !counts.above_127;
  store->index_saved_bytes();
  return std::shared_ptr<const LabelStore>(store.release());
}

void LabelStore::index_saved_bytes() {
  const char* const first = bytes.data();
  const char* const end = first + bytes.size();
  const auto next_text = [end](const char* at) {
    return static_cast<const char*>(std::memchr(at, '\0', static_cast<std::size_t>(end - at))) + 1;
  };
  if (wide) {
    wide_starts.reserve(count + 1);
  } else {
    narrow_starts.reserve(count + 1);
  }
  for (const char* at = first; at != end; at = next_text(at)) add_start(static_cast<std::size_t>(at - first));
  add_start(bytes.size());
  for (std::size_t position = 0; position < count; ++position) longest = std::max(longest, text(position).size());
}

}  // namespace dendrokit
