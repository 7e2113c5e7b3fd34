#ifndef DENDROKIT_TREE_ORDER_H
#define DENDROKIT_TREE_ORDER_H

// The order of the index (see the glossary in tree_index.h): the pre-order
// walk from the root, each slot's children last row first, as the
// descendant query lists them. A slot is in the order when the root reaches
// it and every slot below it is reached through one child-list entry only;
// its walk is then exactly the ranks [rank(slot), subtree_end(slot)), in
// rank order, once each, and all of those slots are in the order too. For a
// tree every reached slot is in it; repeated rows and second parents leave
// out their ancestors, and ids the root does not reach, or that the
// common-ancestor query inserted, are never in it.
#include "core/index/slot_columns.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dendrokit {

class TreeOrder {
public:
  bool contains(std::uint32_t slot) const { return slot < rank_of_slot.size() && rank_of_slot[slot] != none; }
  // For contained slots only.
  std::uint32_t rank(std::uint32_t slot) const { return rank_of_slot[slot]; }
  std::uint32_t subtree_end(std::uint32_t slot) const { return end_by_rank[rank_of_slot[slot]]; }
  // Any rank below rank_count(); a rank inside the range of a contained
  // slot gives a contained slot.
  std::uint32_t slot_at(std::uint32_t rank) const { return slot_by_rank[rank]; }
  // The end of the range that starts at `rank`, for ranks of contained slots.
  std::uint32_t end_at(std::uint32_t rank) const { return end_by_rank[rank]; }
  std::size_t rank_count() const { return slot_by_rank.size(); }
  const std::uint32_t* ranked_slots() const { return slot_by_rank.data(); }
  // end_at() of every rank, in rank order.
  const std::uint32_t* range_ends() const { return end_by_rank.data(); }
  // Whether every ranked slot lies in the dense range of NodeSlots, so that
  // its id is its slot plus the range's start.
  bool dense_ids() const { return all_dense; }

  // For the build: room for `slots` slots, none ranked; then each slot
  // entered in walk order and closed once the walk has left its subtree; a
  // slot entered but not yet closed is on the walk's current path.
  void reset(std::size_t slots, std::size_t expected_ranks);
  bool entered(std::uint32_t slot) const { return rank_of_slot[slot] != none; }
  void prefetch(std::uint32_t slot) const { __builtin_prefetch(rank_of_slot.data() + slot); }
  bool open(std::uint32_t slot) const { return end_by_rank[rank_of_slot[slot]] == 0; }
  void enter(std::uint32_t slot) {
    rank_of_slot[slot] = static_cast<std::uint32_t>(slot_by_rank.size());
    slot_by_rank.push_back(slot);
    end_by_rank.push_back(0);
  }
  void close(std::uint32_t slot) { end_by_rank[rank_of_slot[slot]] = static_cast<std::uint32_t>(slot_by_rank.size()); }
  // Or, for a build that numbers the slots itself: room for `ranks` ranks,
  // then each of them placed once.
  void reserve_places(std::size_t ranks) {
    slot_by_rank.resize(ranks);
    end_by_rank.resize(ranks);
  }
  void place(std::uint32_t slot, std::uint32_t rank, std::uint32_t end) {
    rank_of_slot[slot] = rank;
    slot_by_rank[rank] = slot;
    end_by_rank[rank] = end;
  }
  // Takes a slot whose walk the ranks do not reproduce out of the order; its
  // rank stays, held by slot_at.
  void leave_out(std::uint32_t slot) { rank_of_slot[slot] = none; }
  void finish(std::uint32_t dense_size);

private:
  // The rank of each slot in the order; none outside it.
  std::vector<std::uint32_t> rank_of_slot;
  // The slot of each rank.
  std::vector<std::uint32_t> slot_by_rank;
  // The end of the range of ranks that the slot of each rank heads; 0 while
  // the build's walk is still inside it.
  std::vector<std::uint32_t> end_by_rank;
  bool all_dense = false;
};

}  // namespace dendrokit

#endif
