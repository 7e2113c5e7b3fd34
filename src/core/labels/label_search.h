#ifndef DENDROKIT_LABEL_SEARCH_H
#define DENDROKIT_LABEL_SEARCH_H

// Finding the node a label text names, among the labels of one tree.
//
// Ids are ape's: tips from 1 in the order of the tip labels, then the inner
// nodes in the order of the node labels. A label names the tip it labels;
// failing that, the one inner node it labels. A label shared by two tips,
// or by two inner nodes and no tip, is ambiguous. The empty text labels
// nothing.
#include "core/common/interrupts.h"
#include "core/labels/label_store.h"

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

// The lookup over the stored labels of one tree, tip labels then node
// labels. A query of a few texts scans the labels' bytes, comparing sizes
// first, which costs a part of hashing millions of labels. Queries scan
// while the scans so far and this one cost at most one hash of all labels;
// then the labels are hashed, and every later query is a hash lookup. So a
// first query never costs more than the hash would, and all the scans
// together at most about as much again.
class StoredLabelSearch {
public:
  StoredLabelSearch(LabelSlice tips, LabelSlice nodes);

  // The entry of each of `texts`, which are distinct, into `entries`.
  void find(const std::vector<std::string_view>& texts, std::vector<LabelEntry>& entries, InterruptCountdown& work);

  // Whether every label is ASCII or UTF-8 (is_utf8); found out once.
  bool labels_are_utf8();

  // The costs, in scans for one text, of a scan for `texts` texts and of
  // the hash: on the Open-Tree-shaped stand-in (4.6 million labels) a scan
  // took 25 to 40 ms and about 3 ms more per text, the hash 160 to 220 ms.
  static double scan_cost(std::size_t texts) { return 1 + static_cast<double>(texts) / 10; }
  static constexpr double hash_cost = 6;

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
  LabelEntry hashed_entry(std::string_view text) const;

  const LabelSlice tips;
  const LabelSlice nodes;
  double scans_cost = 0;
  enum class Utf8 { unknown, yes, no } utf8 = Utf8::unknown;
  // The hash: every label that is not empty, as the top 32 bits of its
  // text's hash over its position, sorted by bucket (the top
  // `bucket_bits` bits), a radix sort in two rounds whose counts stay in
  // cache, so that building it costs a few passes over the labels rather
  // than a cache miss per label. Bucket b holds [bucket_starts[b],
  // bucket_starts[b + 1]), four labels on average; every label of a text
  // is in the text's bucket, so a lookup merges them there. Empty until
  // hashed.
  int bucket_bits = 0;
  std::vector<std::uint32_t> bucket_starts;
  std::vector<std::uint64_t> hashed_labels;
};

}  // namespace dendrokit

#endif
