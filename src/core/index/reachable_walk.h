#ifndef DENDROKIT_REACHABLE_WALK_H
#define DENDROKIT_REACHABLE_WALK_H

// The walk that visits every slot reachable through child lists once,
// however many paths lead to it, and the cycle finder built on it.
#include "core/common/interrupts.h"
#include "core/index/tree_index.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dendrokit {

// Visits every slot that child lists reach from `start` once, depth-first,
// children in row order. A slot for which `closed` holds is not entered: it
// is finished as soon as it is reached. `finish` gets each slot once all of
// its children are finished, and `reach_finished` every later arrival at a
// finished slot. Returns the first slot reached while its own children were
// being visited, which closes a cycle, or none once all is done.
// Takes a byte per slot of the index, and time linear in the entries of the
// child lists it reads, whatever the number of paths.
template <typename Closed, typename Finish, typename ReachFinished>
std::uint32_t visit_reachable_once(const TreeIndex& index, std::uint32_t start, Closed closed, Finish finish,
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
  return none;
}

// The slot of an id on a cycle of child lists reachable from `start`, or
// none.
inline std::uint32_t find_child_cycle(const TreeIndex& index, std::uint32_t start, InterruptCountdown& work) {
  const auto nothing = [](std::uint32_t) {};
  return visit_reachable_once(
      index, start, [](std::uint32_t) { return false; }, nothing, nothing, work);
}

}  // namespace dendrokit

#endif
