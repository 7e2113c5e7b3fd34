#include "core/index/slot_columns.h"

#include <new>

namespace dendrokit {

// The definition that C++14 asks for when the constant is bound to a reference.
constexpr int SlotValueMap::unset;

void NodeSlots::set_dense_range(int start, std::uint32_t size) {
  range_start = start;
  range_size = size;
}

std::uint32_t NodeSlots::find_or_add_hashed(int id) {
  // Slot numbers are 32-bit; running out of them is running out of memory.
  if (size() >= none) throw std::bad_alloc();
  const auto entry = hashed.try_emplace(id, static_cast<std::uint32_t>(size()));
  if (entry.second) hashed_ids.push_back(id);
  return entry.first->second;
}

void SlotValueMap::resize(std::size_t slots) {
  values.resize(slots, unset);
  present.resize((slots + 63) / 64);
}

void ChildLists::release() {
  std::vector<std::uint32_t>().swap(starts);
  std::vector<std::uint32_t>().swap(child_slots);
}

}  // namespace dendrokit
