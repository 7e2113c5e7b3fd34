#ifndef DENDROKIT_TREE_ADJACENCY_H
#define DENDROKIT_TREE_ADJACENCY_H

#include "clade_cache.h"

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
// slots, so that walks go from node to node without resolving ids.
class ChildLists {
public:
  ChildList find(std::uint32_t slot) const {
    if (slot >= slot_count()) return ChildList{nullptr, nullptr};
    const std::uint32_t* base = child_slots.data();
    return ChildList{base + starts[slot], base + starts[slot + 1]};
  }

  std::size_t slot_count() const { return starts.empty() ? 0 : starts.size() - 1; }

  // The number of child-list entries over all lists: one per edge row.
  std::size_t entry_total() const { return child_slots.size(); }

  // Lists the child of every row under its parent, in row order.
  template <typename ParentSlotOfRow, typename ChildSlotOfRow>
  void fill(std::size_t slots, std::size_t rows, ParentSlotOfRow parent_slot_of_row, ChildSlotOfRow child_slot_of_row);

private:
  // Row counts fit: an R matrix has fewer than 2^31 rows.
  std::vector<std::uint32_t> starts;
  std::vector<std::uint32_t> child_slots;
};

// Shortcuts up the tree for the slots reached from the root, kept only when
// every id is the child of at most one row: then the parent and depth
// entries of those slots, which nothing changes after the build, form one
// tree, and the common-ancestor query can climb it in O(log depth) steps
// instead of one step per level. Each slot links to an ancestor chosen, as
// in Myers' skew-binary scheme, from its depth alone: two slots of equal
// depth link to ancestors of equal depth, and that depth comes from a small
// table instead of another load from the slot's own entries.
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

private:
  std::vector<std::uint32_t> targets;
  std::vector<int> target_depths;
};

class RankedTree;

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

  const int* find_parent(int id) const { return parent.find(slots.find(id)); }
  const int* find_depth(int id) const { return depth.find(slots.find(id)); }

  // get-or-insert: the returned reference lasts until the next insertion.
  int& parent_of(int id) { return parent.get_or_insert(slots.find_or_add(id)); }
  int& depth_of(int id) { return depth.get_or_insert(slots.find_or_add(id)); }
};

// Builds the index of `rows` edge rows whose parent and child ids stand in
// `parents` and `children`, with its depths taken from `root`.
std::unique_ptr<TreeAdjacency> build_tree_adjacency(const int* parents, const int* children, std::size_t rows,
                                                    int root);

// The slot of an id on a cycle of child lists reachable from `start`, or
// NodeSlots::none.
std::uint32_t find_child_cycle(const TreeAdjacency& index, std::uint32_t start);

}  // namespace dendrokit

#endif
