/*
 * Finds which tip or inner node each text names, by one pass over the stored label bytes or
 * through a bucketed hash table. find() picks the way: it adds up the cost of its scans, and once
 * the next one would take the sum past hash_cost it builds the table, which serves every later
 * call. Both ways merge all labels equal to a text into one LabelEntry, so they agree on ambiguous
 * texts, and both leave an empty text without an id.
 */
#include "core/labels/label_search.h"

#include "core/text/utf8_text.h"

#include <boost/container_hash/hash.hpp>

#include <algorithm>
#include <cstring>
#include <utility>

namespace dendrokit {

constexpr int LabelEntry::ambiguous;
constexpr double StoredLabelSearch::hash_cost;

namespace {

std::uint64_t hash_of(std::string_view text) { return boost::hash<std::string_view>()(text); }

}  // namespace

StoredLabelSearch::StoredLabelSearch(LabelSlice tips, LabelSlice nodes) : tips(std::move(tips)), nodes(std::move(nodes)) {}

void StoredLabelSearch::find(const std::vector<std::string_view>& texts, std::vector<LabelEntry>& entries,
                             InterruptCountdown& work) {
  entries.assign(texts.size(), LabelEntry());
  // Once built, bucket_starts holds at least three values even if no label has text, so it can
  // tell that the table exists; hashed_labels could be empty.
  const bool hashed = !bucket_starts.empty();
  // Ten texts cost 2, so three such calls scan (2 + 2 + 2 = 6) and the fourth hashes. A first call
  // scans up to 50 texts and hashes from 51 on.
  if (!hashed && scans_cost + scan_cost(texts.size()) <= hash_cost) {
    scans_cost += scan_cost(texts.size());
    scan(texts, entries, work);
    return;
  }
  if (!hashed) hash_labels(work);
  for (std::size_t text = 0; text < texts.size(); ++text) {
    entries[text] = hashed_entry(texts[text]);
    work.step();
  }
}

LabelEntry StoredLabelSearch::hashed_entry(std::string_view text) const {
  LabelEntry entry;
  if (text.empty()) return entry;
  // The tag's top bits choose the bucket, and the whole tag then rejects most other labels before
  // their text is read. Different texts can share a tag, so the text decides.
  const std::uint32_t tag = static_cast<std::uint32_t>(hash_of(text) >> 32);
  const std::uint32_t bucket = tag >> (32 - bucket_bits);
  for (std::uint32_t at = bucket_starts[bucket]; at < bucket_starts[bucket + 1]; ++at) {
    const std::uint64_t label = hashed_labels[at];
    const std::uint32_t position = static_cast<std::uint32_t>(label);
    if (static_cast<std::uint32_t>(label >> 32) == tag && text_at(position) == text) entry.merge(entry_at(position));
  }
  return entry;
}

void StoredLabelSearch::scan(const std::vector<std::string_view>& texts, std::vector<LabelEntry>& entries,
                             InterruptCountdown& work) const {
  constexpr std::size_t sizes_chained = 256;
  constexpr std::uint32_t chain_end = 0;
  // Texts counted from 1; the last chain holds the texts of every size
  // from `sizes_chained` up.
  std::vector<std::uint32_t> first_of_size(sizes_chained + 1, chain_end);
  std::vector<std::uint32_t> next_of_size(texts.size() + 1, chain_end);
  // Going from the last text down and linking at the front leaves each chain in the order of
  // `texts`.
  for (std::uint32_t text = static_cast<std::uint32_t>(texts.size()); text > 0; --text) {
    if (texts[text - 1].empty()) continue;
    std::uint32_t& first = first_of_size[std::min(texts[text - 1].size(), sizes_chained)];
    next_of_size[text] = first;
    first = text;
  }
  constexpr std::size_t chunk = std::size_t(1) << 16;
  for (const LabelSlice* slice : {&tips, &nodes}) {
    // Positions run on from tips to nodes: with 100 tips, the first node label has position 100
    // and so id 101.
    const std::uint32_t offset = slice == &tips ? 0 : static_cast<std::uint32_t>(tips.count);
    for (std::size_t done = 0; done < slice->count; done += chunk) {
      const std::size_t count = std::min(chunk, slice->count - done);
      const std::uint32_t start = offset + static_cast<std::uint32_t>(done);
      slice->store->for_each_text(slice->first + done, count, [&](std::size_t position, const char* data,
                                                                   std::size_t size) {
        for (std::uint32_t text = first_of_size[std::min(size, sizes_chained)]; text != chain_end;
             text = next_of_size[text]) {
          const std::string_view asked = texts[text - 1];
          // The sizes must be compared, since the last chain mixes them.
          if (asked.size() == size && std::memcmp(asked.data(), data, size) == 0) {
            entries[text - 1].merge(entry_at(start + static_cast<std::uint32_t>(position)));
          }
        }
      });
      work.add(count);
    }
  }
}

// The first round sorts by the top eight bits of the buckets, into 256
// runs written one after another; the second sorts each run by the rest,
// with counts for its buckets alone. Neither keeps more counts than the
// cache holds.
void StoredLabelSearch::hash_labels(InterruptCountdown& work) {
  const std::uint32_t count = static_cast<std::uint32_t>(label_count());
  // Takes the fewest bits, but at least one, that leave four labels or fewer per bucket on
  // average: 1000 labels get 8 bits, 256 buckets. With zero bits, the shifts by 64 - bits would be
  // undefined.
  int bits = 1;
  while (bits < 31 && (std::uint64_t(1) << (bits + 2)) < count) ++bits;
  const int run_bits = std::min(bits, 8);
  const std::uint32_t buckets_per_run = std::uint32_t(1) << (bits - run_bits);
  const auto run_of = [&](std::uint64_t label) { return static_cast<std::size_t>(label >> (64 - run_bits)); };
  const auto bucket_of = [&](std::uint64_t label) { return static_cast<std::size_t>(label >> (64 - bits)); };

  std::vector<std::uint64_t> labels;
  labels.reserve(count);
  std::vector<std::uint32_t> run_starts((std::size_t(1) << run_bits) + 1, 0);
  for (std::uint32_t position = 0; position < count; ++position) {
    const std::string_view text = text_at(position);
    if (text.empty()) continue;
    const std::uint64_t label = (hash_of(text) >> 32 << 32) | position;
    labels.push_back(label);
    ++run_starts[run_of(label) + 1];
  }
  work.add(count);
  for (std::size_t run = 1; run < run_starts.size(); ++run) run_starts[run] += run_starts[run - 1];
  std::vector<std::uint64_t> runs(labels.size());
  {
    std::vector<std::uint32_t> next(run_starts.begin(), run_starts.end() - 1);
    for (const std::uint64_t label : labels) runs[next[run_of(label)]++] = label;
  }
  work.add(count);

  std::vector<std::uint32_t> starts((std::size_t(1) << bits) + 1, 0);
  std::vector<std::uint32_t> next(buckets_per_run);
  for (std::size_t run = 0; run + 1 < run_starts.size(); ++run) {
    const std::size_t first_bucket = run * buckets_per_run;
    // Bucket b is counted at b + 1, so the running sum turns counts into starts: a run from 40
    // with counts 3 and 1 gives 40, 43, 44, the last being the next run's start.
    for (std::uint32_t at = run_starts[run]; at < run_starts[run + 1]; ++at) ++starts[bucket_of(runs[at]) + 1];
    starts[first_bucket] = run_starts[run];
    for (std::size_t bucket = first_bucket + 1; bucket <= first_bucket + buckets_per_run; ++bucket) {
      starts[bucket] += starts[bucket - 1];
    }
    std::copy(starts.begin() + static_cast<std::ptrdiff_t>(first_bucket),
              starts.begin() + static_cast<std::ptrdiff_t>(first_bucket + buckets_per_run), next.begin());
    for (std::uint32_t at = run_starts[run]; at < run_starts[run + 1]; ++at) {
      // `labels` can be overwritten, as `runs` holds a copy of every label.
      labels[next[bucket_of(runs[at]) - first_bucket]++] = runs[at];
    }
  }
  work.add(count);
  // The members are set only here, so an allocation that throws earlier leaves the search
  // unhashed.
  bucket_bits = bits;
  bucket_starts = std::move(starts);
  hashed_labels = std::move(labels);
}

bool StoredLabelSearch::labels_are_utf8() {
  if (utf8 == Utf8::unknown) {
    bool all = true;
    for (const LabelSlice* slice : {&tips, &nodes}) {
      // ASCII is valid UTF-8, so such a store needs no look at its labels.
      if (slice->count == 0 || slice->store->all_ascii()) continue;
      for (std::size_t position = 0; all && position < slice->count; ++position) all = is_utf8(slice->text(position));
    }
    utf8 = all ? Utf8::yes : Utf8::no;
  }
  return utf8 == Utf8::yes;
}

}  // namespace dendrokit
