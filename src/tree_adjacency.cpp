#include "tree_adjacency.h"

#include <boost/unordered/unordered_flat_set.hpp>

#include <algorithm>
#include <memory>
#include <new>
#include <string>

// Definitions that C++14 asks for when the constants are bound to references.
constexpr std::uint32_t NodeSlots::none;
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

int& SlotValueMap::insert(std::uint32_t slot) {
  if (slot >= values.size()) resize(static_cast<std::size_t>(slot) + 1);
  present[slot >> 6] |= std::uint64_t(1) << (slot & 63);
  ++entry_count;
  return values[slot] = 0;
}

void SlotValueMap::resize(std::size_t slots) {
  values.resize(slots, unset);
  present.resize((slots + 63) / 64);
}

void AncestorJumps::reset(std::size_t slots) {
  targets.assign(slots, NodeSlots::none);
  target_depths.assign(1, 0);
}

void AncestorJumps::link_child(std::uint32_t child, std::uint32_t parent, int child_depth) {
  // Two links of equal length in a row make way for one of twice that
  // length plus one; otherwise the new link is one step long.
  while (target_depths.size() <= static_cast<std::size_t>(child_depth)) {
    const int up = static_cast<int>(target_depths.size()) - 1;
    const int up_target = target_depths[up];
    const bool equal_lengths = up - up_target == up_target - target_depths[up_target];
    target_depths.push_back(equal_lengths ? target_depths[up_target] : up);
  }
  targets[child] = target_depths[child_depth] == child_depth - 1 ? parent : targets[targets[parent]];
}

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
}

namespace {

// Asked at every query, so a flat set: one probe, no division.
boost::unordered_flat_set<const TreeAdjacency*>& live_indexes() {
  static boost::unordered_flat_set<const TreeAdjacency*> indexes;
  return indexes;
}

// R's warning may unwind instead of returning (under tryCatch() or
// options(warn = 2)); going through unwindProtect turns that into a C++
// exception, so the destructors of the build still run. The message is
// formatted before, outside the frames that an unwind skips, as
// Rcpp::warning would format it.
void warn_out_of_range(R_xlen_t position, R_xlen_t length) {
  const std::string message =
      tfm::format("subscript out of bounds (index %s >= vector size %s)", position, length);
  Rcpp::unwindProtect([&]() -> SEXP {
    Rf_warning("%s", message.c_str());
    return R_NilValue;
  });
}

// The parent and child columns of an edge matrix. A matrix with fewer than
// two columns lacks some of their elements: each one draws a warning, in the
// order of reading (row by row, parent before child), and reads as NA.
class EdgeColumns {
public:
  explicit EdgeColumns(const Rcpp::IntegerMatrix& edge) : rows(edge.nrow()) {
    const R_xlen_t length = edge.size();
    if (length >= 2 * static_cast<R_xlen_t>(rows)) {
      parents = edge.begin();
      children = parents + rows;
      return;
    }
    stand_ins.resize(2 * rows);
    const auto read = [&](R_xlen_t position) {
      if (position < length) return edge[position];
      warn_out_of_range(position, length);
      return NA_INTEGER;
    };
    for (std::size_t row = 0; row < rows; ++row) {
      stand_ins[row] = read(row);
      stand_ins[rows + row] = read(rows + row);
    }
    parents = stand_ins.data();
    children = parents + rows;
  }

  const std::size_t rows;
  const int* parents;
  const int* children;

private:
  std::vector<int> stand_ins;
};

// Ids whose span is at most about twice the row count are stored by offset:
// a dense slot then costs no more than a hashed node.
bool fits_dense_range(long long span, std::size_t rows) {
  return span <= 2 * static_cast<long long>(rows) + 64;
}

std::unique_ptr<TreeAdjacency> index_edge_rows(const EdgeColumns& edges, int root) {
  std::unique_ptr<TreeAdjacency> index(new TreeAdjacency());
  const std::size_t rows = edges.rows;
  const int* parents = edges.parents;
  const int* children = edges.children;

  long long span = 0;
  int lowest = 0;
  if (rows > 0) {
    const auto parent_range = std::minmax_element(parents, parents + rows);
    const auto child_range = std::minmax_element(children, children + rows);
    lowest = std::min(*parent_range.first, *child_range.first);
    const int highest = std::max(*parent_range.second, *child_range.second);
    span = static_cast<long long>(highest) - lowest + 1;
  }

  NodeSlots& slots = index->slots;
  std::vector<std::uint32_t> parent_slots, child_slots;
  if (rows > 0 && fits_dense_range(span, rows)) {
    slots.set_dense_range(lowest, static_cast<std::uint32_t>(span));
  } else {
    parent_slots.resize(rows);
    child_slots.resize(rows);
    slots.reserve_hashed(rows + 1);
    for (std::size_t row = 0; row < rows; ++row) {
      parent_slots[row] = slots.find_or_add(parents[row]);
      child_slots[row] = slots.find_or_add(children[row]);
    }
  }
  slots.find_or_add(root);
  index->parent.resize(slots.size());
  index->depth.resize(slots.size());

  // Ids in the dense range need no table: their slot is an offset.
  const std::uint32_t start = static_cast<std::uint32_t>(lowest);
  const bool dense = parent_slots.empty();
  const auto parent_slot_of_row = [&](std::size_t row) {
    return dense ? static_cast<std::uint32_t>(parents[row]) - start : parent_slots[row];
  };
  const auto child_slot_of_row = [&](std::size_t row) {
    return dense ? static_cast<std::uint32_t>(children[row]) - start : child_slots[row];
  };
  for (std::size_t row = 0; row < rows; ++row) index->parent.get_or_insert(child_slot_of_row(row)) = parents[row];
  index->children.fill(slots.size(), rows, parent_slot_of_row, child_slot_of_row);
  return index;
}

// Breadth-first from the root; a depth is assigned when a child is queued,
// once for every child list that names it, and the last assignment stays.
// Only a cycle, a repeated row or a second parent can make the queue outgrow
// the rows, so a cycle is looked for once, when that happens. With one row
// per child id, each slot is queued from its only parent, which is when it
// gets its jump link.
void assign_depths(TreeAdjacency& index, int root, std::size_t rows) {
  const std::uint32_t root_slot = index.slots.find(root);
  index.depth.get_or_insert(root_slot) = 0;
  const bool single_parents = index.parent.size() == rows;
  if (single_parents) {
    index.jumps.reset(index.slots.size());
    index.jumps.link_root(root_slot);
  }
  std::vector<std::uint32_t> queue;
  queue.reserve(rows + 1);
  queue.push_back(root_slot);
  bool cycle_ruled_out = false;
  for (std::size_t position = 0; position < queue.size(); ++position) {
    const std::uint32_t current = queue[position];
    const ChildList list = index.children.find(current);
    for (const std::uint32_t* child = list.first; child != list.last; ++child) {
      const int child_depth = index.depth.get_or_insert(current) + 1;
      index.depth.get_or_insert(*child) = child_depth;
      if (single_parents) index.jumps.link_child(*child, current, child_depth);
      queue.push_back(*child);
    }
    if (!cycle_ruled_out && queue.size() > rows + 1) {
      const std::uint32_t on_cycle = find_child_cycle(index, root_slot);
      if (on_cycle != NodeSlots::none) {
        Rcpp::stop("edge matrix has a cycle through node %d, reachable from root %d", index.slots.id_of(on_cycle),
                   root);
      }
      cycle_ruled_out = true;
    }
  }
}

// Queries tend to come in runs on one index: the one opened last is known to
// be live until its finalizer runs, which forgets it here too.
const TreeAdjacency* last_opened = nullptr;

SEXP make_handle(std::unique_ptr<TreeAdjacency> index) {
  live_indexes().insert(index.get());
  TreeHandle handle(index.release(), true);
  return handle;
}

}  // namespace

void forget_and_delete(TreeAdjacency* index) {
  live_indexes().erase(index);
  if (last_opened == index) last_opened = nullptr;
  delete index;
}

TreeAdjacency& open_index(const TreeHandle& handle) {
  TreeAdjacency* index = handle.checked_get();
  if (index != last_opened) {
    if (live_indexes().count(index) == 0) {
      Rcpp::stop("external pointer is not a tree index made by dendrokit");
    }
    last_opened = index;
  }
  return *index;
}

std::uint32_t find_child_cycle(const TreeAdjacency& index, std::uint32_t start) {
  enum : std::uint8_t { unseen, on_path, finished };
  std::vector<std::uint8_t> state(index.slots.size(), unseen);
  // Depth-first, with the path from `start` kept explicitly: each step
  // holds its slot and the children it has yet to enter.
  struct PathStep {
    std::uint32_t slot;
    ChildList children_left;
  };
  std::vector<PathStep> path;
  const auto enter = [&](std::uint32_t slot) {
    state[slot] = on_path;
    path.push_back(PathStep{slot, index.children.find(slot)});
  };
  enter(start);
  while (!path.empty()) {
    ChildList& left = path.back().children_left;
    if (left.first == left.last) {
      state[path.back().slot] = finished;
      path.pop_back();
      continue;
    }
    const std::uint32_t child = *left.first++;
    if (state[child] == on_path) return child;
    if (state[child] == unseen) enter(child);
  }
  return NodeSlots::none;
}

SEXP rcpp_buildTree(Rcpp::IntegerMatrix edge, int root) {
  const EdgeColumns edges(edge);
  std::unique_ptr<TreeAdjacency> index = index_edge_rows(edges, root);
  assign_depths(*index, root, edges.rows);
  return make_handle(std::move(index));
}
