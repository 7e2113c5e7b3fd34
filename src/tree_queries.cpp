#include "tree_adjacency.h"
#include "tree_queries.h"

#include <boost/container/small_vector.hpp>

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <utility>

namespace {

// Most paths are short and most subtrees small (half the nodes of a binary
// tree are leaves), so climbs and walks collect ids on the machine stack
// and move to the heap only when they outgrow it.
template <typename T>
using WalkBuffer = boost::container::small_vector<T, 64>;

// For slots covered by the jump links, whose entries all exist.
int depth_at(const TreeAdjacency& index, std::uint32_t slot) { return *index.depth.find(slot); }
std::uint32_t parent_slot(const TreeAdjacency& index, std::uint32_t slot) {
  return index.slots.find(*index.parent.find(slot));
}

// The common ancestor of two slots covered by the jump links. The deeper slot
// climbs to the other's depth, taking its link whenever that does not go
// above that depth; then both climb in step, taking their links whenever
// these end at different slots, which means the common ancestor is still
// above them (links from equal depths end at equal depths).
std::uint32_t common_ancestor_slot(const TreeAdjacency& index, std::uint32_t slot1, std::uint32_t slot2) {
  int depth1 = depth_at(index, slot1);
  int depth2 = depth_at(index, slot2);
  if (depth1 < depth2) {
    std::swap(slot1, slot2);
    std::swap(depth1, depth2);
  }
  while (depth1 > depth2) {
    const int jump_depth = index.jumps.target_depth(depth1);
    if (jump_depth >= depth2) {
      slot1 = index.jumps.target(slot1);
      depth1 = jump_depth;
    } else {
      slot1 = parent_slot(index, slot1);
      --depth1;
    }
  }
  while (slot1 != slot2) {
    const std::uint32_t jump1 = index.jumps.target(slot1);
    const std::uint32_t jump2 = index.jumps.target(slot2);
    if (jump1 != jump2) {
      slot1 = jump1;
      slot2 = jump2;
    } else {
      slot1 = parent_slot(index, slot1);
      slot2 = parent_slot(index, slot2);
    }
  }
  return slot1;
}

}  // namespace

int rcpp_getMRCA(SEXP tree, int node1, int node2) {
  const TreeHandle handle(tree);
  if (node1 == node2) return node1;
  TreeAdjacency& index = open_index(handle);
  // From two covered slots the level-by-level climb below would stop at the
  // common ancestor, having passed only ids with both entries and inserted
  // nothing: the links reach the same ancestor in O(log depth) steps.
  const std::uint32_t slot1 = index.slots.find(node1);
  const std::uint32_t slot2 = index.slots.find(node2);
  if (index.jumps.covers(slot1) && index.jumps.covers(slot2)) {
    return index.slots.id_of(common_ancestor_slot(index, slot1, slot2));
  }

  const int asked1 = node1;
  const int asked2 = node2;

  int depth1 = index.depth_of(node1);
  const int depth2 = index.depth_of(node2);
  for (; depth1 > depth2; --depth1) node1 = index.parent_of(node1);
  for (int climbing = depth2; climbing > depth1; --climbing) node2 = index.parent_of(node2);

  // Each side walks a function over the ids (an id without a parent entry is
  // given parent 0 as it is left), so each side's walk is a path into a
  // cycle. Every id a side has left holds a parent entry, so after more
  // steps than there are entries each side has repeated an id and is going
  // round its cycle; from then on both sides move in step round their cycles
  // and never meet unless they already have. Counting the entries afresh at
  // each step keeps the bound true while the walk inserts.
  std::size_t steps = 0;
  while (node1 != node2) {
    if (++steps > index.parent.size() + 1) {
      Rcpp::stop("nodes %d and %d have no common ancestor: their parent links form a cycle", asked1,
                  asked2);
    }
    node1 = index.parent_of(node1);
    node2 = index.parent_of(node2);
  }
  return node1;
}

Rcpp::IntegerVector rcpp_nodepathFast(SEXP tree, int from, int to) {
  const TreeHandle handle(tree);
  const TreeAdjacency& index = open_index(handle);

  const int* from_depth = index.find_depth(from);
  const int* to_depth = index.find_depth(to);
  if (from_depth == nullptr) Rcpp::stop("Node 'from' (%d) not found in tree structure", from);
  if (to_depth == nullptr) Rcpp::stop("Node 'to' (%d) not found in tree structure", to);

  // Each side's ids from its end up to the meeting node, kept until the
  // climb has made every lookup and raised every error; then they go into
  // the result, the only allocation when both sides fit in the buffers.
  WalkBuffer<int> from_side;
  WalkBuffer<int> to_side;
  // The deeper side climbs to the other's depth; depths are never negative,
  // so their difference does not overflow.
  const auto climb = [&](int& id, WalkBuffer<int>& side, int steps, const char* no_parent_message) {
    for (; steps > 0; --steps) {
      const int* parent = index.find_parent(id);
      if (parent == nullptr) Rcpp::stop(no_parent_message, id);
      side.push_back(id);
      id = *parent;
    }
  };
  int from_id = from;
  int to_id = to;
  climb(from_id, from_side, *from_depth - *to_depth,
        "unexpected dev error 2541: Reached node with no parent while ascending 'from' (node %d)");
  climb(to_id, to_side, *to_depth - *from_depth,
        "unexpected dev error 2542: Reached node with no parent while ascending 'to' (node %d)");

  // Counted in 64 bits: the entry count plus 5 must not wrap.
  const long long step_bound = static_cast<long long>(index.depth.size()) + 5;
  long long steps = 0;
  while (from_id != to_id) {
    if (++steps > step_bound) Rcpp::stop("unexpected dev error 2543: nodepath failed to converge");
    const int* from_parent = index.find_parent(from_id);
    const int* to_parent = index.find_parent(to_id);
    if (from_parent == nullptr || to_parent == nullptr) {
      Rcpp::stop("unexpected dev error 2544: Reached root without convergence");
    }
    from_side.push_back(from_id);
    to_side.push_back(to_id);
    from_id = *from_parent;
    to_id = *to_parent;
  }

  // The meeting node is listed once, between the two sides; the to side
  // reversed, so that `to` comes last.
  Rcpp::IntegerVector path(Rcpp::no_init(from_side.size() + to_side.size() + 1));
  int* const meeting = std::copy(from_side.begin(), from_side.end(), path.begin());
  *meeting = from_id;
  std::reverse_copy(to_side.begin(), to_side.end(), meeting + 1);
  return path;
}

namespace {

// The subtree walk shared by the two descendant queries: depth-first from
// `node`, children taken last row first, with no record of ids already taken,
// so an id listed twice is walked twice. `visit` gets every taken id that is
// not above `maxId`. Only a cycle, a repeated row or a second parent can make
// the walk take more ids than there are child-list entries, so that is when
// a cycle is looked for, once.
template <typename Visit>
void walk_subtree(const TreeHandle& handle, int node, int maxId, Visit visit) {
  const TreeAdjacency& index = open_index(handle);
  const std::uint32_t start = index.slots.find(node);
  if (start == NodeSlots::none) {
    // An id without entries has no children: the walk is the id alone.
    if (node <= maxId) visit(node);
    return;
  }
  const std::size_t entries = index.children.entry_total();
  // The slots still to be taken, as a stack whose top is a local count: a
  // container keeps its size in memory, where each push and pop would wait
  // for the store of the one before.
  WalkBuffer<std::uint32_t> pending(WalkBuffer<std::uint32_t>::static_capacity, boost::container::default_init);
  std::uint32_t* waiting = pending.data();
  std::size_t waiting_count = 0;
  waiting[waiting_count++] = start;
  std::size_t taken = 0;
  bool cycle_ruled_out = false;
  while (waiting_count > 0) {
    const std::uint32_t current = waiting[--waiting_count];
    const int id = index.slots.id_of(current);
    if (id <= maxId) visit(id);
    const ChildList list = index.children.find(current);
    const std::size_t needed = waiting_count + static_cast<std::size_t>(list.last - list.first);
    if (needed > pending.size()) {
      pending.resize(std::max(2 * pending.size(), needed), boost::container::default_init);
      waiting = pending.data();
    }
    for (const std::uint32_t* child = list.first; child != list.last; ++child) waiting[waiting_count++] = *child;
    if (!cycle_ruled_out && ++taken > entries + 1) {
      const std::uint32_t on_cycle = find_child_cycle(index, start);
      if (on_cycle != NodeSlots::none) {
        Rcpp::stop("subtree of node %d has a cycle through node %d", node, index.slots.id_of(on_cycle));
      }
      cycle_ruled_out = true;
    }
  }
}

}  // namespace

Rcpp::IntegerVector rcpp_getDescendantsFast(SEXP tree, int node, int maxId) {
  const TreeHandle handle(tree);
  WalkBuffer<int> result;
  walk_subtree(handle, node, maxId, [&](int id) { result.push_back(id); });
  return Rcpp::IntegerVector(result.begin(), result.end());
}

Rcpp::IntegerVector rcpp_getNonDescendantsFast(SEXP tree, int node, int maxId) {
  const TreeHandle handle(tree);
  // One flag for each id of 0..maxId. Below -1, and at INT_MAX where
  // maxId + 1 wraps, there is no such count: those bounds get no flags, walk
  // like -1 does and fail as it does, at the reservation after the walk.
  const bool countable = maxId >= -1 && maxId < INT_MAX;
  std::vector<bool> in_subtree(countable ? static_cast<std::size_t>(maxId) + 1 : 0);
  walk_subtree(handle, node, maxId, [&](int id) {
    if (id >= 0 && static_cast<std::size_t>(id) < in_subtree.size()) in_subtree[id] = true;
  });
  if (!countable || maxId < 0) throw std::length_error("vector::reserve");

  std::vector<int> result;
  result.reserve(maxId);
  for (int id = 1; id <= maxId; ++id) {
    if (!in_subtree[id]) result.push_back(id);
  }
  return Rcpp::wrap(result);
}
