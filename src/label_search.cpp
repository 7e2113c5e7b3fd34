/*
 * Finds which tip or inner node of one tree a label text names, and tests text for well-formed
 * UTF-8. Queries enter through find, which scans the label bytes while few texts have been asked
 * for and afterwards answers from a hash built once. Both routes number labels by position, tips
 * first and then inner nodes, and merge the entries of equal labels, so they give the same
 * answers. The running count of scanned texts, the hash tables and the UTF-8 verdict stay in the
 * object between calls.
 */
#include "label_search.h"

#include <boost/container_hash/hash.hpp>

#include <algorithm>
#include <cstring>
#include <utility>

namespace dendrokit {

constexpr int LabelEntry::ambiguous;
constexpr std::size_t StoredLabelSearch::texts_worth_a_hash;

bool is_utf8(std::string_view text) {
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = at + text.size();
  while (at != end) {
    const unsigned char lead = *at;
    if (lead < 0x80) {
      ++at;
      continue;
    }
    // The bytes that follow the lead, and the range of the first of them
    // that keeps the form shortest, below the surrogates and within
    // U+10FFFF; the others are any continuation byte.
    std::size_t following;
    unsigned char low = 0x80, high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
      following = 1;
    } else if (lead >= 0xe0 && lead <= 0xef) {
      following = 2;
      // For example, e0 9f bf would spell U+07FF, which fits in two bytes, and ed a0 80 would
      // spell U+D800, a surrogate.
      if (lead == 0xe0) low = 0xa0;
      if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
      following = 3;
      if (lead == 0xf0) low = 0x90;
      if (lead == 0xf4) high = 0x8f;
    } else {
      return false;
    }
    // The count of bytes left includes the lead, so a sequence cut off by the end of the text
    // fails here before at[1] is read.
    if (static_cast<std::size_t>(end - at) <= following || at[1] < low || at[1] > high) return false;
    for (std::size_t next = 2; next <= following; ++next) {
      if (at[next] < 0x80 || at[next] > 0xbf) return false;
    }
    at += following + 1;
  }
  return true;
}

std::size_t StoredLabelSearch::PositionText::operator()(std::string_view text) const {
  return boost::hash<std::string_view>()(text);
}

// The hash and equality functors keep a pointer to this object and read its labels through it, so
// the set is usable only while the object stays in place.
StoredLabelSearch::StoredLabelSearch(LabelSlice tips, LabelSlice nodes)
    : tips(std::move(tips)), nodes(std::move(nodes)), first_positions(0, PositionText{this}, PositionText{this}) {}

void StoredLabelSearch::find(const std::vector<std::string_view>& texts, std::vector<LabelEntry>& entries,
                             InterruptCountdown& work) {
  entries.assign(texts.size(), LabelEntry());
  // With 20 texts already scanned for, a call with 4 more still scans; one with 5 builds the hash
  // first.
  if (!hashed && texts_scanned + texts.size() <= texts_worth_a_hash) {
    texts_scanned += texts.size();
    scan(texts, entries, work);
    return;
  }
  if (!hashed) hash_labels(work);
  for (std::size_t text = 0; text < texts.size(); ++text) {
    // An empty text is never found, because hash_labels leaves empty labels out.
    const auto first = first_positions.find(texts[text]);
    if (first == first_positions.end()) continue;
    const auto shared = shared_texts.find(*first);
    entries[text] = shared == shared_texts.end() ? entry_at(*first) : shared->second;
    work.step();
  }
}

// Labels are compared by size first: the texts asked for are chained by
// size, so that a label costs one look at the chain of its size, and its
// bytes are read only when some text has that size.
void StoredLabelSearch::scan(const std::vector<std::string_view>& texts, std::vector<LabelEntry>& entries,
                             InterruptCountdown& work) const {
  constexpr std::size_t sizes_chained = 256;
  constexpr std::uint32_t chain_end = 0;
  // Texts counted from 1; the last chain holds the texts of every size
  // from `sizes_chained` up.
  std::vector<std::uint32_t> first_of_size(sizes_chained + 1, chain_end);
  std::vector<std::uint32_t> next_of_size(texts.size() + 1, chain_end);
  // Going backwards and prepending leaves each chain in ascending order: sizes 3, 3, 5 give the
  // chain 1, 2 for size 3 and 3 alone for size 5.
  for (std::uint32_t text = static_cast<std::uint32_t>(texts.size()); text > 0; --text) {
    if (texts[text - 1].empty()) continue;
    std::uint32_t& first = first_of_size[std::min(texts[text - 1].size(), sizes_chained)];
    next_of_size[text] = first;
    first = text;
  }
  constexpr std::size_t chunk = std::size_t(1) << 16;
  for (const LabelSlice* slice : {&tips, &nodes}) {
    // With 5 tips, the first node label gets position 5, which entry_at turns into inner node id
    // 6.
    const std::uint32_t offset = slice == &tips ? 0 : static_cast<std::uint32_t>(tips.count);
    for (std::size_t done = 0; done < slice->count; done += chunk) {
      const std::size_t count = std::min(chunk, slice->count - done);
      const std::uint32_t start = offset + static_cast<std::uint32_t>(done);
      slice->store->for_each_text(slice->first + done, count, [&](std::size_t position, const char* data,
                                                                   std::size_t size) {
        for (std::uint32_t text = first_of_size[std::min(size, sizes_chained)]; text != chain_end;
             text = next_of_size[text]) {
          const std::string_view asked = texts[text - 1];
          // The size is tested again because the last chain mixes sizes.
          if (asked.size() == size && std::memcmp(asked.data(), data, size) == 0) {
            // The scan goes on after a match, since a later label with the same text can make the
            // entry ambiguous.
            entries[text - 1].merge(entry_at(start + static_cast<std::uint32_t>(position)));
          }
        }
      });
      work.add(count);
    }
  }
}

void StoredLabelSearch::hash_labels(InterruptCountdown& work) {
  const std::size_t count = label_count();
  first_positions.reserve(count);
  // Ascending order makes the stored position the lowest one carrying the text, and that position
  // is also the key into shared_texts.
  for (std::uint32_t position = 0; position < count; ++position) {
    work.step();
    if (text_at(position).empty()) continue;
    const auto added = first_positions.insert(position);
    if (added.second) continue;
    const std::uint32_t first = *added.first;
    // The entry is created from the first label when a second one turns up; further ones merge
    // into it. Tips 1 and 4 sharing a text give tip = ambiguous.
    shared_texts.try_emplace(first, entry_at(first)).first->second.merge(entry_at(position));
  }
  // Set only after the full pass, so one ended early by an exception is repeated; merging a
  // label's entry in again changes nothing.
  hashed = true;
}

bool StoredLabelSearch::labels_are_utf8() {
  if (utf8 == Utf8::unknown) {
    bool all = true;
    for (const LabelSlice* slice : {&tips, &nodes}) {
      if (slice->count == 0 || slice->store->all_ascii()) continue;
      for (std::size_t position = 0; all && position < slice->count; ++position) all = is_utf8(slice->text(position));
    }
    utf8 = all ? Utf8::yes : Utf8::no;
  }
  return utf8 == Utf8::yes;
}

}  // namespace dendrokit
