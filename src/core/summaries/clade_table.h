#ifndef DENDROKIT_CLADE_TABLE_H
#define DENDROKIT_CLADE_TABLE_H

// The clades of a sample of trees, each entered once however many trees hold
// it, with the number of trees that do. Without R: trees come as their
// pre-orders, tips as codes of one labelling of the whole sample (0 to n - 1,
// each tip of each tree once), so that a clade is the same entry whichever
// tree, file or numbering it came from.
//
// A clade is a range of a tree's pre-order. Its fingerprint is the XOR of
// its tips' random 64-bit keys, the XOR of its parts' fingerprints. A node
// of two parts that were last joined into one entry is that entry at once:
// the trees of a sample share most of their nodes, and equal parts are
// equal unions. Any other node's fingerprint only proposes an entry: two
// sets of tips are taken as one when their sizes agree and either
// - they are made of the same parts (the entries of the children, which are
//   exact by induction, and disjoint, so equal parts are equal unions), or
// - every tip of the entry lies inside the range (outside it, for the side
//   of a split), checked through the entry's parts: a part that is a clade
//   of this tree already entered is checked whole, by its range, others
//   through their own parts, down to tips;
// otherwise the clade is a new entry beside the one whose fingerprint it
// shares. So no two different clades are ever counted as one; the check
// of tips runs only when a clade is seen split otherwise than on its first
// sight, mostly through parts that this tree holds too, and a clade
// costs its children in memory, not its tips.
//
// Unrooted, each edge is a split, entered as its side without tip 0: the
// clades of the tree rerooted at tip 0, whose sides above the old root are
// the complements of clades on the way down to tip 0.
#include "core/common/interrupts.h"

#include <boost/unordered/unordered_flat_map.hpp>

#include <cstdint>
#include <utility>
#include <vector>

namespace dendrokit {

// One tree as the table reads it: for each rank of its pre-order, the end of
// the range it heads (a tip's range is itself alone) and, for a tip, its
// code. Every code from 0 to tip_count - 1 is the code of exactly one tip.
struct PreorderTips {
  const std::uint32_t* range_ends;
  const std::uint32_t* tip_codes;
  std::uint32_t rank_count;
};

// Random keys, or every key 0: then every clade shares one fingerprint, which
// leaves every clade that no last join gives to the check of parts and tips
// (for tests).
enum class CladeKeys { random, colliding };

class CladeTable {
public:
  static constexpr std::uint32_t none = 0xffffffffu;

  CladeTable(std::uint32_t tip_count, bool rooted, CladeKeys keys = CladeKeys::random);

  // Enters the clades of `tree`, adding those not in the table yet, and
  // counts the tree once for each when `counted`. Gives the entry of each
  // rank: rooted, the rank's clade (a node of one child has its child's);
  // unrooted, the side without tip 0 of the edge above the rank, `none` for
  // the root and for an edge that splits off no tip.
  const std::vector<std::uint32_t>& enter(const PreorderTips& tree, bool counted, InterruptCountdown& work);

  std::uint32_t tip_count() const { return tips; }
  bool is_rooted() const { return rooted; }
  // Entries 0 to tip_count - 1 are the tips, by code; clades follow.
  std::uint32_t entry_count() const { return static_cast<std::uint32_t>(entries.size()); }
  std::uint32_t trees_counted() const { return counted_trees; }
  std::uint32_t count(std::uint32_t entry) const { return entry < tips ? counted_trees : entries[entry].count; }
  std::uint32_t size(std::uint32_t entry) const { return entries[entry].size; }
  // Fingerprints shared by different clades that the checks told apart.
  std::uint64_t collisions() const { return told_apart; }

  // Calls `visit(code)` for each tip of `entry`, in no particular order.
  template <typename Visit>
  void for_each_tip(std::uint32_t entry, Visit visit) const {
    std::vector<std::uint32_t>& stack = tip_stack;
    stack.assign(1, entry);
    while (!stack.empty()) {
      const std::uint32_t top = stack.back();
      stack.pop_back();
      if (top < tips) {
        visit(top);
        continue;
      }
      const Entry& made = entries[top];
      stack.insert(stack.end(), parts.begin() + made.first_part, parts.begin() + made.first_part + made.part_count);
    }
  }

private:
  struct Entry {
    std::uint64_t fingerprint;
    std::uint32_t size;
    std::uint32_t count;
    // The tree that counted it last, so that a tree counts it once.
    std::uint32_t last_tree;
    // The next entry of the same fingerprint, or none.
    std::uint32_t next;
    // Its parts on first sight, sorted: parts[first_part, + part_count).
    std::uint32_t first_part;
    std::uint32_t part_count;
  };

  // The entry of the clade made of `found_parts` (sorted, disjoint, at
  // least two) with `fingerprint` and `size` tips, which are the tips whose
  // positions lie in [first_tip, end_tip) or, for a side, outside.
  std::uint32_t entry_of(std::uint64_t fingerprint, std::uint32_t size, std::uint32_t first_tip,
                         std::uint32_t end_tip, bool outside, InterruptCountdown& work);
  bool same_parts(const Entry& entry) const;
  bool same_tips(std::uint32_t entry, std::uint32_t first_tip, std::uint32_t end_tip, bool outside) const;
  // Sets the entry of `rank` from `found_parts`: none without parts, the
  // part itself for one part, else the entry of their union, whose tips are
  // those whose positions lie in [first_tip, end_tip) or, for a side,
  // outside.
  void settle(std::uint32_t rank, std::uint32_t first_tip, std::uint32_t end_tip, bool outside,
              InterruptCountdown& work);
  bool joined_as_before(const PreorderTips& tree, std::uint32_t rank);
  void settle_range(const PreorderTips& tree, std::uint32_t rank, InterruptCountdown& work);
  void count_in(std::uint32_t entry);
  void enter_rooted(const PreorderTips& tree, InterruptCountdown& work);
  void enter_unrooted(const PreorderTips& tree, InterruptCountdown& work);

  std::uint32_t tips;
  bool rooted;
  std::vector<Entry> entries;
  std::vector<std::uint32_t> parts;
  boost::unordered_flat_map<std::uint64_t, std::uint32_t> first_of_fingerprint;
  std::uint32_t counted_trees = 0;
  std::uint32_t tree_number = 0;
  bool counting = false;
  std::uint64_t told_apart = 0;

  // The current tree: the entry of each rank, the position of each tip (by
  // code) among the tree's tips in pre-order, the number of the tips
  // before each rank, and the parts of the clade at hand.
  std::vector<std::uint32_t> rank_entries;
  std::vector<std::uint32_t> tip_position;
  std::vector<std::uint32_t> tips_before;
  std::vector<std::uint32_t> found_parts;
  // Unrooted: the rank of tip 0, and the ranks from the root down to it.
  std::uint32_t tip_zero = 0;
  std::vector<std::uint32_t> way;
  mutable std::vector<std::uint32_t> tip_stack;
  // For each entry, the tree that last had it as a range of its pre-order
  // (by tree_number) and the positions of that range's tips, so that the
  // check of tips takes such a part whole.
  std::vector<std::uint32_t> placed_in_tree;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> placed_tips;
  // For each entry, the part it was last joined with, two parts making a
  // clade, and the entry of their union.
  struct Join {
    std::uint32_t sibling;
    std::uint32_t joined;
  };
  std::vector<Join> last_join;
};

}  // namespace dendrokit

#endif
