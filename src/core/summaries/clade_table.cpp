#include "core/summaries/clade_table.h"

#include <algorithm>
#include <utility>

namespace dendrokit {

namespace {

// SplitMix64: keys that look independent, the same in every session, so
// that a table's order of entries never depends on chance.
std::uint64_t mixed_key(std::uint64_t value) {
  value += 0x9e3779b97f4a7c15ull;
  value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ull;
  value = (value ^ (value >> 27)) * 0x94d049bb133111ebull;
  return value ^ (value >> 31);
}

bool is_tip(const PreorderTips& tree, std::uint32_t rank) { return tree.range_ends[rank] == rank + 1; }

}  // namespace

CladeTable::CladeTable(std::uint32_t tip_count, bool rooted, CladeKeys key_kind)
    : tips(tip_count), rooted(rooted), tip_position(tip_count) {
  entries.reserve(tip_count);
  for (std::uint32_t code = 0; code < tip_count; ++code) {
    entries.push_back(Entry{key_kind == CladeKeys::random ? mixed_key(code) : 0, 1, 0, none, none, 0, 0});
  }
  placed_in_tree.assign(tip_count, 0);
  placed_tips.assign(tip_count, {0, 0});
  last_join.assign(tip_count, Join{none, none});
}

const std::vector<std::uint32_t>& CladeTable::enter(const PreorderTips& tree, bool counted, InterruptCountdown& work) {
  ++tree_number;
  counting = counted;
  if (counted) ++counted_trees;
  const std::uint32_t ranks = tree.rank_count;
  // Rooted, every rank is written below; unrooted, the ranks that split
  // off no tip stay none.
  if (rooted) {
    rank_entries.resize(ranks);
  } else {
    rank_entries.assign(ranks, none);
  }
  tips_before.resize(ranks + 1);
  tips_before[0] = 0;
  for (std::uint32_t rank = 0; rank < ranks; ++rank) {
    const bool tip = is_tip(tree, rank);
    tips_before[rank + 1] = tips_before[rank] + (tip ? 1 : 0);
    if (tip) {
      tip_position[tree.tip_codes[rank]] = tips_before[rank];
      rank_entries[rank] = tree.tip_codes[rank];
      if (tree.tip_codes[rank] == 0) tip_zero = rank;
    }
  }
  work.add(ranks);
  if (rooted) {
    enter_rooted(tree, work);
  } else {
    enter_unrooted(tree, work);
  }
  return rank_entries;
}

// A node of two children joined as they were last joined takes that
// union's entry at once (equal parts are equal unions): the trees of a
// sample share most of their nodes.
bool CladeTable::joined_as_before(const PreorderTips& tree, std::uint32_t rank) {
  const std::uint32_t end = tree.range_ends[rank];
  const std::uint32_t second = tree.range_ends[rank + 1];
  if (second >= end || tree.range_ends[second] != end) return false;
  const Join& join = last_join[rank_entries[rank + 1]];
  if (join.sibling != rank_entries[second]) return false;
  rank_entries[rank] = join.joined;
  placed_in_tree[join.joined] = tree_number;
  placed_tips[join.joined] = {tips_before[rank], tips_before[end]};
  return true;
}

// The clade of an inner rank from its children's entries, whose union it is.
void CladeTable::settle_range(const PreorderTips& tree, std::uint32_t rank, InterruptCountdown& work) {
  if (joined_as_before(tree, rank)) return;
  const std::uint32_t end = tree.range_ends[rank];
  found_parts.clear();
  for (std::uint32_t child = rank + 1; child < end; child = tree.range_ends[child]) {
    found_parts.push_back(rank_entries[child]);
  }
  settle(rank, tips_before[rank], tips_before[end], false, work);
}

// Children before parents: the ranks backwards.
void CladeTable::enter_rooted(const PreorderTips& tree, InterruptCountdown& work) {
  for (std::uint32_t rank = tree.rank_count; rank-- > 0;) {
    if (is_tip(tree, rank)) continue;
    settle_range(tree, rank, work);
    count_in(rank_entries[rank]);
  }
}

// Off the way from the root down to tip 0 the sides are the clades, children
// first; on it, each side is the sides of its siblings and of the edge above
// its parent, so the way is taken downwards after the rest.
void CladeTable::enter_unrooted(const PreorderTips& tree, InterruptCountdown& work) {
  const std::uint32_t ranks = tree.rank_count;
  way.assign(1, 0);
  while (way.back() != tip_zero) {
    std::uint32_t child = way.back() + 1;
    while (tree.range_ends[child] <= tip_zero) child = tree.range_ends[child];
    way.push_back(child);
  }
  std::size_t on_way = way.size();
  for (std::uint32_t rank = ranks; rank-- > 0;) {
    if (on_way > 0 && way[on_way - 1] == rank) {
      --on_way;
      continue;
    }
    if (is_tip(tree, rank)) continue;
    settle_range(tree, rank, work);
    if (rank_entries[rank] != none) count_in(rank_entries[rank]);
  }
  rank_entries[0] = none;
  for (std::size_t step = 1; step < way.size(); ++step) {
    const std::uint32_t parent = way[step - 1];
    const std::uint32_t rank = way[step];
    found_parts.clear();
    if (rank_entries[parent] != none) found_parts.push_back(rank_entries[parent]);
    for (std::uint32_t child = parent + 1; child < tree.range_ends[parent]; child = tree.range_ends[child]) {
      if (child != rank && rank_entries[child] != none) found_parts.push_back(rank_entries[child]);
    }
    settle(rank, tips_before[rank], tips_before[tree.range_ends[rank]], true, work);
    if (rank_entries[rank] != none) count_in(rank_entries[rank]);
  }
}

// The fingerprint and size of a union of disjoint parts are the XOR of
// theirs and the sum of theirs.
void CladeTable::settle(std::uint32_t rank, std::uint32_t first_tip, std::uint32_t end_tip, bool outside,
                        InterruptCountdown& work) {
  if (found_parts.empty()) return;
  if (found_parts.size() == 1) {
    rank_entries[rank] = found_parts[0];
    return;
  }
  std::uint64_t fingerprint = 0;
  std::uint32_t size = 0;
  for (const std::uint32_t part : found_parts) {
    fingerprint ^= entries[part].fingerprint;
    size += entries[part].size;
  }
  std::uint32_t entry;
  if (found_parts.size() == 2) {
    if (found_parts[1] < found_parts[0]) std::swap(found_parts[0], found_parts[1]);
    entry = entry_of(fingerprint, size, first_tip, end_tip, outside, work);
    last_join[found_parts[0]] = Join{found_parts[1], entry};
    last_join[found_parts[1]] = Join{found_parts[0], entry};
  } else {
    std::sort(found_parts.begin(), found_parts.end());
    entry = entry_of(fingerprint, size, first_tip, end_tip, outside, work);
  }
  rank_entries[rank] = entry;
  if (!outside) {
    placed_in_tree[entry] = tree_number;
    placed_tips[entry] = {first_tip, end_tip};
  }
}

std::uint32_t CladeTable::entry_of(std::uint64_t fingerprint, std::uint32_t size, std::uint32_t first_tip,
                                   std::uint32_t end_tip, bool outside, InterruptCountdown& work) {
  const auto found = first_of_fingerprint.find(fingerprint);
  std::uint32_t last = none;
  if (found != first_of_fingerprint.end()) {
    for (std::uint32_t entry = found->second; entry != none; entry = entries[entry].next) {
      const Entry& candidate = entries[entry];
      if (candidate.size == size) {
        if (same_parts(candidate)) return entry;
        work.add(size);
        if (same_tips(entry, first_tip, end_tip, outside)) return entry;
      }
      ++told_apart;
      last = entry;
    }
  }
  const std::uint32_t made = static_cast<std::uint32_t>(entries.size());
  entries.push_back(Entry{fingerprint, size, 0, none, none, static_cast<std::uint32_t>(parts.size()),
                          static_cast<std::uint32_t>(found_parts.size())});
  placed_in_tree.push_back(0);
  placed_tips.emplace_back(0, 0);
  last_join.push_back(Join{none, none});
  parts.insert(parts.end(), found_parts.begin(), found_parts.end());
  if (last == none) {
    first_of_fingerprint.emplace(fingerprint, made);
  } else {
    entries[last].next = made;
  }
  return made;
}

bool CladeTable::same_parts(const Entry& entry) const {
  if (entry.part_count != found_parts.size()) return false;
  // A loop: most clades have two parts, too few for a call of memcmp.
  const std::uint32_t* stored = parts.data() + entry.first_part;
  for (std::size_t part = 0; part < found_parts.size(); ++part) {
    if (stored[part] != found_parts[part]) return false;
  }
  return true;
}

// A part that is a range of this tree lies inside or outside the range at
// hand as a whole; any other part is checked through its own parts, down
// to tips where need be. The parts are disjoint and their sizes add up to
// the range's, so all of them inside (or outside) is the same set.
bool CladeTable::same_tips(std::uint32_t entry, std::uint32_t first_tip, std::uint32_t end_tip, bool outside) const {
  const auto placed_well = [&](std::uint32_t first, std::uint32_t end) {
    return outside ? end <= first_tip || first >= end_tip : first >= first_tip && end <= end_tip;
  };
  std::vector<std::uint32_t>& stack = tip_stack;
  const Entry& whole = entries[entry];
  stack.assign(parts.begin() + whole.first_part, parts.begin() + whole.first_part + whole.part_count);
  while (!stack.empty()) {
    const std::uint32_t part = stack.back();
    stack.pop_back();
    if (part < tips) {
      if (!placed_well(tip_position[part], tip_position[part] + 1)) return false;
    } else if (placed_in_tree[part] == tree_number) {
      if (!placed_well(placed_tips[part].first, placed_tips[part].second)) return false;
    } else {
      const Entry& made = entries[part];
      stack.insert(stack.end(), parts.begin() + made.first_part, parts.begin() + made.first_part + made.part_count);
    }
  }
  return true;
}

void CladeTable::count_in(std::uint32_t entry) {
  if (!counting || entry < tips) return;
  Entry& counted = entries[entry];
  if (counted.last_tree == tree_number) return;
  counted.last_tree = tree_number;
  ++counted.count;
}

}  // namespace dendrokit
