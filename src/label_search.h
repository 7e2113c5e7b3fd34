#ifndef DENDROKIT_LABEL_SEARCH_H
#define DENDROKIT_LABEL_SEARCH_H

// Finding the node a label text names, among the labels of one tree.
//
// Ids are ape's: tips from 1 in the order of the tip labels, then the inner
// nodes in the order of the node labels. A label names the tip it labels;
// failing that, the one inner node it labels. A label shared by two tips,
// or by two inner nodes and no tip, is ambiguous. The empty text labels
// nothing.
#include "interrupts.h"
#include "label_store.h"

#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace dendrokit {

// What one label text names: the tip it labels and the inner node it
// labels, each 0 for none or `ambiguous` for several. A tip wins over the
// inner nodes, whatever they are; kept apart until the end so that entries
// met separately (the same text in several encodings, or in several labels)
// merge without losing anything.
struct LabelEntry {
  static constexpr int ambiguous = -1;
  int tip = 0;
  int node = 0;

  static LabelEntry of(int id, bool is_tip) { return is_tip ? LabelEntry{id, 0} : LabelEntry{0, id}; }
  void merge(const LabelEntry& other) {
    tip = merged(tip, other.tip);
    node = merged(node, other.node);
  }
  // The id the text names: 0 for none, `ambiguous` for several.
  int id() const { return tip != 0 ? tip : node; }

private:
  static int merged(int held, int added) { return held == 0 ? added : added == 0 || added == held ? held : ambiguous; }
};

// Whether `text` is well-formed UTF-8 (RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool is_utf8(std::string_view text);

// The lookup over the stored labels of one tree, tip labels then node
// labels. A first query of a few texts scans the labels' bytes, comparing
// lengths first, which costs a small part of hashing millions of labels;
// once the texts scanned for add up to about what one hash of all labels
// costs, the labels are hashed, and every later query is a hash lookup.
class StoredLabelSearch {
public:
  StoredLabelSearch(LabelSlice tips, LabelSlice nodes);
  StoredLabelSearch(const StoredLabelSearch&) = delete;
  StoredLabelSearch& operator=(const StoredLabelSearch&) = delete;

  // The entry of each of `texts`, which are distinct, into `entries`.
  void find(const std::vector<std::string_view>& texts, std::vector<LabelEntry>& entries, InterruptCountdown& work);

  // Whether every label is ASCII or UTF-8 (is_utf8); found out once.
  bool labels_are_utf8();

  // The texts worth scanning for, over the life of the search, before the
  // labels are hashed: on the Open-Tree-shaped stand-in (4.6 million
  // labels) a scan for one or two texts took about 25 ms, and the hash
  // about 600 ms.
  static constexpr std::size_t texts_worth_a_hash = 24;

private:
  std::size_t label_count() const { return tips.count + nodes.count; }
  // The label at `position` of the tip labels followed by the node labels.
  std::string_view text_at(std::uint32_t position) const {
    return position < tips.count ? tips.text(position) : nodes.text(position - tips.count);
  }
  LabelEntry entry_at(std::uint32_t position) const {
    return LabelEntry::of(static_cast<int>(position) + 1, position < tips.count);
  }
  void scan(const std::vector<std::string_view>& texts, std::vector<LabelEntry>& entries,
            InterruptCountdown& work) const;
  void hash_labels(InterruptCountdown& work);

  // Hashes and compares positions by their texts, and texts with them.
  struct PositionText {
    using is_transparent = void;
    const StoredLabelSearch* search;
    std::size_t operator()(std::uint32_t position) const { return (*this)(search->text_at(position)); }
    std::size_t operator()(std::string_view text) const;
    std::string_view text(std::uint32_t position) const { return search->text_at(position); }
    std::string_view text(std::string_view text) const { return text; }
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const {
      return text(a) == text(b);
    }
  };

  const LabelSlice tips;
  const LabelSlice nodes;
  std::size_t texts_scanned = 0;
  bool hashed = false;
  enum class Utf8 { unknown, yes, no } utf8 = Utf8::unknown;
  // The position of the first label of each text, four bytes per distinct
  // text; the entries of texts that several labels carry apart.
  boost::unordered_flat_set<std::uint32_t, PositionText, PositionText> first_positions;
  boost::unordered_flat_map<std::uint32_t, LabelEntry> shared_texts;
};

}  // namespace dendrokit

#endif
