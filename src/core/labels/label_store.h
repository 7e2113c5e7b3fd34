#ifndef DENDROKIT_LABEL_STORE_H
#define DENDROKIT_LABEL_STORE_H

// The labels of trees kept as bytes, not as R strings: the texts one after
// another, each ended by a NUL, and where each begins. Texts hold no NUL (R's
// strings cannot, and the readers refuse the byte), so the bytes alone say
// where each label ends, and they are all a store needs to be saved and made
// again (`saved_bytes`, `from_saved_bytes`). A label that a tree lacks is the
// empty text, as it is in ape's `tip.label` and `node.label`.
//
// A store is immutable once made and shared (std::shared_ptr) by the label
// vectors that read it: several trees may read one store, each a run of its
// labels (LabelSlice), such as the tip labels that every tree of a Nexus
// TRANSLATE table shares.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dendrokit {

class LabelStore {
public:
  // Appends texts one by one, with room for `count` texts of `text_bytes`
  // bytes in all reserved at once.
  class Builder {
  public:
    Builder(std::size_t count, std::size_t text_bytes);
    void add(const char* data, std::size_t size);
    // Refuses (std::invalid_argument) texts that hold a NUL.
    std::shared_ptr<const LabelStore> finish();

  private:
    std::unique_ptr<LabelStore> store;
    // The bytes of the texts added so far.
    std::size_t filled = 0;
  };

  // The store whose saved bytes are `data`: texts each ended by a NUL. Bytes
  // that do not end with a NUL are refused (std::invalid_argument).
  static std::shared_ptr<const LabelStore> from_saved_bytes(const char* data, std::size_t size);

  std::size_t size() const { return count; }
  std::string_view text(std::size_t position) const {
    const std::size_t begin = start(position);
    return std::string_view(bytes.data() + begin, start(position + 1) - begin - 1);
  }
  // The saved bytes of the texts [first, first + count).
  std::string_view saved_bytes(std::size_t first, std::size_t count) const {
    return std::string_view(bytes.data() + start(first), start(first + count) - start(first));
  }
  // Whether no text holds a byte above 127.
  bool all_ascii() const { return ascii; }
  // The size of the longest text.
  std::size_t longest_text() const { return longest; }
  // Calls `visit(position, data, size)` for the texts [first, first +
  // count), in order: the quickest way through many of them.
  template <typename Visit>
  void for_each_text(std::size_t first, std::size_t count, Visit visit) const {
    if (wide) {
      visit_texts(wide_starts.data() + first, count, visit);
    } else {
      visit_texts(narrow_starts.data() + first, count, visit);
    }
  }

private:
  LabelStore() = default;
  template <typename Start, typename Visit>
  void visit_texts(const Start* starts, std::size_t count, Visit& visit) const {
    const char* const data = bytes.data();
    for (std::size_t position = 0; position < count; ++position) {
      const std::size_t begin = starts[position];
      visit(position, data + begin, static_cast<std::size_t>(starts[position + 1]) - begin - 1);
    }
  }
  std::size_t start(std::size_t position) const { return wide ? wide_starts[position] : narrow_starts[position]; }
  void add_start(std::size_t offset) {
    if (wide) {
      wide_starts.push_back(offset);
    } else {
      narrow_starts.push_back(static_cast<std::uint32_t>(offset));
    }
  }
  void index_saved_bytes();

  // The texts, each followed by a NUL.
  std::string bytes;
  // Where each text begins, then the end of the bytes: 32-bit offsets while
  // the bytes fit them (half the memory of the labels' starts), else 64-bit.
  bool wide = false;
  std::vector<std::uint32_t> narrow_starts;
  std::vector<std::uint64_t> wide_starts;
  std::size_t count = 0;
  std::size_t longest = 0;
  bool ascii = true;
};

// The labels [first, first + count) of a store.
struct LabelSlice {
  std::shared_ptr<const LabelStore> store;
  std::size_t first = 0;
  std::size_t count = 0;

  std::string_view text(std::size_t position) const { return store->text(first + position); }
  std::string_view saved_bytes() const { return store->saved_bytes(first, count); }

  static LabelSlice all_of(std::shared_ptr<const LabelStore> store) {
    const std::size_t count = store->size();
    return LabelSlice{std::move(store), 0, count};
  }
};

}  // namespace dendrokit

#endif
