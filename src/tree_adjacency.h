#ifndef DENDROKIT_TREE_ADJACENCY_H
#define DENDROKIT_TREE_ADJACENCY_H

#include "clade_cache.h"
#include "interrupts.h"

#include <boost/container/small_vector.hpp>
#include <boost/unordered/unordered_flat_map.hpp>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace dendrokit {

// Every id that has an entry in any of the three maps owns one slot, and the
// maps are columns indexed by slot, so that a node is resolved once for all
// three and stored without per-entry allocations. Ids inside the dense range
// take slot `id - range_start` (a hash whose function is the identity);
// every other id, and all of them when the matrix's ids are too sparse for a
// range, gets the next free slot through a hash map.
class NodeSlots {
public:
  static constexpr std::uint32_t none = UINT32_MAX;

  void set_dense_range(int start, std::uint32_t size);
  void reserve_hashed(std::size_t count) {
    hashed.reserve(count);
    hashed_ids.reserve(count);
  }

  std::uint32_t find(int id) const {
    const std::uint32_t offset = static_cast<std::uint32_t>(id) - static_cast<std::uint32_t>(range_start);
    if (offset < range_size) return offset;
    if (hashed.empty()) return none;
    const auto entry = hashed.find(id);
    return entry == hashed.end() ? none : entry->second;
  }

  std::uint32_t find_or_add(int id) {
    const std::uint32_t offset = static_cast<std::uint32_t>(id) - static_cast<std::uint32_t>(range_start);
    return offset < range_size ? offset : find_or_add_hashed(id);
  }

  int id_of(std::uint32_t slot) const {
    return slot < range_size ? static_cast<int>(static_cast<std::uint32_t>(range_start) + slot)
                             : hashed_ids[slot - range_size];
  }

  std::size_t size() const { return range_size + hashed_ids.size(); }
  // Slots below dense_size() hold the ids from dense_start() on, in order.
  std::uint32_t dense_size() const { return range_size; }
  int dense_start() const { return range_start; }

private:
  std::uint32_t find_or_add_hashed(int id);

  int range_start = 0;
  std::uint32_t range_size = 0;
  boost::unordered_flat_map<int, std::uint32_t> hashed;
  // The id of each hashed slot, in slot order from range_size on.
  std::vector<int> hashed_ids;
};

// A map from slot to int: one value per slot, a bit per slot telling
// whether the slot's id has an entry, and the number of entries. A slot
// without an entry holds `unset`, so any other value proves an entry with a
// single read; only a value equal to `unset` needs its bit.
class SlotValueMap {
public:
  static constexpr int unset = INT_MIN;

  const int* find(std::uint32_t slot) const {
    return has_entry(slot) ? &values[slot] : nullptr;
  }

  // Absent entries are inserted holding 0.
  int& get_or_insert(std::uint32_t slot) {
    return has_entry(slot) ? values[slot] : insert(slot);
  }
  void set(std::uint32_t slot, int value) { get_or_insert(slot) = value; }
  // For a slot known to have no entry: spares the read that would tell.
  void add_new(std::uint32_t slot, int value) { insert(slot) = value; }
  // Sets the entry; returns whether it had none before.
  bool set_new(std::uint32_t slot, int value) {
    const bool absent = !has_entry(slot);
    (absent ? insert(slot) : values[slot]) = value;
    return absent;
  }
  void prefetch(std::uint32_t slot) const { __builtin_prefetch(values.data() + slot); }

  std::size_t size() const { return entry_count; }

  // Room for `slots` slots, none of them holding an entry.
  void resize(std::size_t slots);

private:
  int& insert(std::uint32_t slot);

  bool has_entry(std::uint32_t slot) const {
    return slot < values.size() &&
           (values[slot] != unset || ((present[slot >> 6] >> (slot & 63)) & 1U));
  }

  std::vector<int> values;
  std::vector<std::uint64_t> present;
  std::size_t entry_count = 0;
};

// The child list of one id, as the children's slots, read from first to last.
struct ChildList {
  const std::uint32_t* first;
  const std::uint32_t* last;
};

// Child lists of the slots that exist when the index is built, stored one
// after another in slot order (compressed rows). Lists are never empty, so
// an id has an entry exactly when its list is not. Children are held as
// slots, so that walks go from node to node without resolving ids. Once the
// tree order can give every list back (see TreeAdjacency::for_each_child),
// the stored lists are released and only their total stays.
class ChildLists {
public:
  ChildList find(std::uint32_t slot) const {
    if (slot >= slot_count()) return ChildList{nullptr, nullptr};
    const std::uint32_t* base = child_slots.data();
    return ChildList{base + starts[slot], base + starts[slot + 1]};
  }

  bool stored() const { return !starts.empty(); }
  void prefetch(std::uint32_t slot) const { __builtin_prefetch(starts.data() + slot); }
  // The list itself, once prefetch(slot) has brought its start in.
  void prefetch_list(std::uint32_t slot) const { __builtin_prefetch(child_slots.data() + starts[slot]); }

  // The number of child-list entries over all lists: one per edge row.
  std::size_t entry_total() const { return entries; }

  // Lists the child of every row under its parent, in row order.
  template <typename ParentSlotOfRow, typename ChildSlotOfRow>
  void fill(std::size_t slots, std::size_t rows, ParentSlotOfRow parent_slot_of_row, ChildSlotOfRow child_slot_of_row);
  void release();

private:
  std::size_t slot_count() const { return starts.empty() ? 0 : starts.size() - 1; }

  // Row counts fit: an R matrix has fewer than 2^31 rows.
  std::vector<std::uint32_t> starts;
  std::vector<std::uint32_t> child_slots;
  std::size_t entries = 0;
};

// Shortcuts up the tree for the slots that the jump links cover: the root
// and each reached slot that is reached through one child-list entry only
// and whose parent entry is the id that lists it, below a covered parent.
// The parent and depth entries of covered slots, which nothing changes after
// the build, then form one tree, and the common-ancestor query can climb it
// in O(log depth) steps instead of one step per level. Each slot links to an
// ancestor chosen, as in Myers' skew-binary scheme, from its depth alone: two
// slots of equal depth link to ancestors of equal depth, and that depth
// comes from a small table instead of another load from the slot's own
// entries.
class AncestorJumps {
public:
  // Whether the build linked the tree at all: not when an id is the child of
  // more than one row.
  bool linked() const { return !targets.empty(); }
  bool covers(std::uint32_t slot) const { return slot < targets.size() && targets[slot] != NodeSlots::none; }
  std::uint32_t target(std::uint32_t slot) const { return targets[slot]; }
  // The depth of the target of a covered slot at `depth`.
  int target_depth(int depth) const { return target_depths[depth]; }

  // Room for `slots` slots, none covered; then the root, then each child
  // after its parent.
  void reset(std::size_t slots);
  void link_root(std::uint32_t root) { targets[root] = root; }
  void link_child(std::uint32_t child, std::uint32_t parent, int child_depth);
  // Or, for a build that finds the targets itself, link_to(slot, target)
  // with a target at target_depth(depth), once the depths up to `depth` are
  // known to the table.
  void know_depth(int depth);
  void link_to(std::uint32_t slot, std::uint32_t target) { targets[slot] = target; }

private:
  std::vector<std::uint32_t> targets;
  std::vector<int> target_depths;
};

class RankedTree;

// The described subtree walk from the root, numbered: ranks 0, 1, ... in the
// order in which a depth-first walk from the root takes the slots, each
// slot's children last row first, as the descendant query lists them. The
// order holds the slots whose own walk the numbering reproduces: a slot is
// in it when the root reaches it and every slot below it is reached through
// one child-list entry only. The walk from such a slot is then exactly the
// ranks [rank(slot), subtree_end(slot)), in rank order, once each, and all
// of them are in the order too. For a tree below the root every reached
// slot is in it; repeated rows and second parents leave out their
// ancestors, and ids the root does not reach, or that the common-ancestor
// query inserted, are never in it.
class TreeOrder {
public:
  bool contains(std::uint32_t slot) const { return slot < rank_of_slot.size() && rank_of_slot[slot] != NodeSlots::none; }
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
  // Whether every ranked slot lies in the dense range of NodeSlots, so that
  // its id is its slot plus the range's start.
  bool dense_ids() const { return all_dense; }

  // For the build: room for `slots` slots, none ranked; then each slot
  // entered in walk order and closed once the walk has left its subtree; a
  // slot entered but not yet closed is on the walk's current path.
  void reset(std::size_t slots, std::size_t expected_ranks);
  bool entered(std::uint32_t slot) const { return rank_of_slot[slot] != NodeSlots::none; }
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
  void leave_out(std::uint32_t slot) { rank_of_slot[slot] = NodeSlots::none; }
  void finish(std::uint32_t dense_size);

private:
  std::vector<std::uint32_t> rank_of_slot;
  std::vector<std::uint32_t> slot_by_rank;
  std::vector<std::uint32_t> end_by_rank;
  bool all_dense = false;
};

// The index of one tree. What the queries may rely on:
// - slots.find(id) gives the id's slot or NodeSlots::none; slots.id_of(slot)
//   the id back. Every id with an entry anywhere has a slot.
// - parent.find(slot), depth.find(slot): a pointer to the entry, or nullptr;
//   find_parent/find_depth(id) the same by id. parent_of/depth_of(id) are
//   get-or-insert, for the common-ancestor query alone.
// - for_each_child(slot, visit): the child slots, in row order, repeats
//   included; has_children(slot); children.entry_total(), one per row.
// - jumps.covers(slot), and common_ancestor_slot, depth_at and parent_slot
//   in jump_climbs.h for covered slots.
// - order: contains(slot), rank(slot), subtree_end(slot), slot_at(rank);
//   the descendants of a contained slot are ranks [rank, subtree_end).
struct TreeAdjacency {
  NodeSlots slots;
  ChildLists children;
  SlotValueMap parent;
  SlotValueMap depth;
  AncestorJumps jumps;
  // Made by the batch routines when first worth it; shared_ptr, so that the
  // index can be destroyed where RankedTree is an incomplete type.
  std::shared_ptr<const RankedTree> ranked_tree;
  // Filled by the queries that need subtree totals, on first use.
  CladeCache clade_cache;
  TreeOrder order;
  // Whether the edge rows form one tree below the root: the root is the
  // child of no row, every other id of the rows the child of exactly one,
  // and the root reaches every row. The breadth-first build tells this at
  // no cost: it runs exactly when no id has two parent rows and the root
  // none, and then reaches every row unless some lie outside the tree.
  bool is_tree = false;

  const int* find_parent(int id) const { return parent.find(slots.find(id)); }
  const int* find_depth(int id) const { return depth.find(slots.find(id)); }

  // get-or-insert: the returned reference lasts until the next insertion.
  int& parent_of(int id) { return parent.get_or_insert(slots.find_or_add(id)); }
  int& depth_of(int id) { return depth.get_or_insert(slots.find_or_add(id)); }

  bool has_children(std::uint32_t slot) const {
    if (children.stored()) {
      const ChildList list = children.find(slot);
      return list.first != list.last;
    }
    return order.contains(slot) && order.subtree_end(slot) > order.rank(slot) + 1;
  }

  // Calls `visit(child)` for each entry of the child list of `slot`, in row
  // order. Without stored lists every row is in the order, below a ranked
  // parent, and each list is the chain of the parent's children in rank
  // order: rank + 1, then the end of that child's range, and so on up to the
  // parent's own end. The walk takes them last row first, so the rows run
  // the other way.
  template <typename Visit>
  void for_each_child(std::uint32_t slot, Visit visit) const {
    if (children.stored()) {
      const ChildList list = children.find(slot);
      for (const std::uint32_t* child = list.first; child != list.last; ++child) visit(*child);
      return;
    }
    if (!order.contains(slot)) return;
    const std::uint32_t end = order.subtree_end(slot);
    boost::container::small_vector<std::uint32_t, 8> last_row_first;
    for (std::uint32_t rank = order.rank(slot) + 1; rank < end; rank = order.end_at(rank)) {
      last_row_first.push_back(order.slot_at(rank));
    }
    for (auto child = last_row_first.rbegin(); child != last_row_first.rend(); ++child) visit(*child);
  }
};

// Builds the index of `rows` edge rows whose parent and child ids stand in
// `parents` and `children`, with its depths taken from `root`. With
// `trees_only`, rows in which an id has two parent rows, or the root one,
// are only read into the slots, parent entries and child lists, not walked:
// enough for check_proper_tree to name the fault, and no cycle is sought.
std::unique_ptr<TreeAdjacency> build_tree_adjacency(const int* parents, const int* children, std::size_t rows,
                                                    int root, InterruptCountdown& work, bool trees_only = false);

// Visits every slot that child lists reach from `start` once, depth-first,
// children in row order. A slot for which `closed` holds is not entered: it
// is finished as soon as it is reached. `finish` gets each slot once all of
// its children are finished, and `reach_finished` every later arrival at a
// finished slot. Returns the first slot reached while its own children were
// being visited, which closes a cycle, or NodeSlots::none once all is done.
// Takes a byte per slot of the index, and time linear in the entries of the
// child lists it reads, whatever the number of paths.
template <typename Closed, typename Finish, typename ReachFinished>
std::uint32_t visit_reachable_once(const TreeAdjacency& index, std::uint32_t start, Closed closed, Finish finish,
                                   ReachFinished reach_finished, InterruptCountdown& work) {
  enum : std::uint8_t { unseen, on_path, finished };
  std::vector<std::uint8_t> state(index.slots.size(), unseen);
  // The path from `start`, each step with its children: those from
  // `first_child` on in `children_left`, up to the next step's own, of which
  // those from `next_child` on are still to be visited.
  struct PathStep {
    std::uint32_t slot;
    std::size_t first_child;
    std::size_t next_child;
  };
  std::vector<PathStep> path;
  std::vector<std::uint32_t> children_left;
  const auto reach = [&](std::uint32_t slot) {
    if (closed(slot)) {
      state[slot] = finished;
      finish(slot);
      return;
    }
    state[slot] = on_path;
    path.push_back(PathStep{slot, children_left.size(), children_left.size()});
    index.for_each_child(slot, [&](std::uint32_t child) { children_left.push_back(child); });
  };
  reach(start);
  while (!path.empty()) {
    PathStep& step = path.back();
    if (step.next_child == children_left.size()) {
      const std::uint32_t done = step.slot;
      state[done] = finished;
      children_left.resize(step.first_child);
      path.pop_back();
      finish(done);
      continue;
    }
    const std::uint32_t child = children_left[step.next_child++];
    work.step();
    if (state[child] == on_path) return child;
    if (state[child] == finished) {
      reach_finished(child);
    } else {
      reach(child);
    }
  }
  return NodeSlots::none;
}

// The slot of an id on a cycle of child lists reachable from `start`, or
// NodeSlots::none.
std::uint32_t find_child_cycle(const TreeAdjacency& index, std::uint32_t start, InterruptCountdown& work);

}  // namespace dendrokit

#endif
