#ifndef DENDROKIT_SLOT_COLUMNS_H
#define DENDROKIT_SLOT_COLUMNS_H

// The storage of the index (see the glossary in tree_index.h): the map from
// ids to slots, the columns of values indexed by slot, and the child lists.
#include <boost/unordered/unordered_flat_map.hpp>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dendrokit {

// The one sentinel of every slot and rank array: no slot, no rank.
constexpr std::uint32_t none = UINT32_MAX;

// Ids inside the dense range take slot `id - range_start` (a hash whose
// function is the identity); every other id, and all of them when the
// matrix's ids are too sparse for a range, gets the next free slot through a
// hash map.
class NodeSlots {
public:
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

  // The first id of the dense range, and the number of ids in it (0: none).
  int range_start = 0;
  std::uint32_t range_size = 0;
  // The slot of each id outside the dense range.
  boost::unordered_flat_map<int, std::uint32_t> hashed;
  // The id of each hashed slot, in slot order from range_size on.
  std::vector<int> hashed_ids;
};

// A column of ints by slot, with entries: a slot without an entry holds
// `unset`, so any other value proves an entry with a single read; only a
// value equal to `unset` needs its bit.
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
  int& insert(std::uint32_t slot) {
    if (slot >= values.size()) resize(static_cast<std::size_t>(slot) + 1);
    present[slot >> 6] |= std::uint64_t(1) << (slot & 63);
    ++entry_count;
    return values[slot] = 0;
  }

  bool has_entry(std::uint32_t slot) const {
    return slot < values.size() &&
           (values[slot] != unset || ((present[slot >> 6] >> (slot & 63)) & 1U));
  }

  // The value of each slot; `unset` where there is no entry (or an entry
  // holding that value).
  std::vector<int> values;
  // Bit `slot` set: the slot has an entry.
  std::vector<std::uint64_t> present;
  std::size_t entry_count = 0;
};

// The child list of one slot, as the children's slots, read from first to last.
struct ChildList {
  const std::uint32_t* first;
  const std::uint32_t* last;
};

// Child lists of the slots that exist when the index is built, stored one
// after another in slot order (compressed rows). Lists are never empty, so
// an id has an entry exactly when its list is not. Once the tree order can
// give every list back (see TreeIndex::for_each_child), the stored lists are
// released and only their total stays.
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
  // For a build that reads the children from the rows without lists: the
  // lists of `rows` rows, as release() leaves them.
  void released(std::size_t rows) {
    release();
    entries = rows;
  }

private:
  std::size_t slot_count() const { return starts.empty() ? 0 : starts.size() - 1; }

  // The list of slot s is child_slots[starts[s], starts[s + 1]); empty
  // once released. Row counts fit: an R matrix has fewer than 2^31 rows.
  std::vector<std::uint32_t> starts;
  // The children's slots, list after list.
  std::vector<std::uint32_t> child_slots;
  std::size_t entries = 0;
};

template <typename ParentSlotOfRow, typename ChildSlotOfRow>
void ChildLists::fill(std::size_t slots, std::size_t rows, ParentSlotOfRow parent_slot_of_row,
                      ChildSlotOfRow child_slot_of_row) {
  // Counts land two places ahead of their slot; the running sum turns them
  // into starts one place ahead, and placing each child advances its
  // parent's start, which leaves every start in its own place at the end.
  starts.assign(slots + 2, 0);
  for (std::size_t row = 0; row < rows; ++row) ++starts[parent_slot_of_row(row) + 2];
  for (std::size_t slot = 2; slot < starts.size(); ++slot) starts[slot] += starts[slot - 1];
  child_slots.resize(rows);
  for (std::size_t row = 0; row < rows; ++row) {
    child_slots[starts[parent_slot_of_row(row) + 1]++] = child_slot_of_row(row);
  }
  starts.pop_back();
  entries = rows;
}

}  // namespace dendrokit

#endif
