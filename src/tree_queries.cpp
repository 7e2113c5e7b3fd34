#include "tree_adjacency.h"
#include "tree_queries.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

int rcpp_getMRCA(SEXP tree, int node1, int node2) {
  const TreeHandle handle(tree);
  if (node1 == node2) return node1;
  TreeAdjacency& index = open_index(handle);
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

  // Sized for a climb to the root, so that a path in a tree never regrows.
  std::vector<int> from_path;
  std::vector<int> to_path;
  from_path.reserve(static_cast<std::size_t>(std::max(*from_depth, 0)) + 1);
  to_path.reserve(static_cast<std::size_t>(std::max(*to_depth, 0)) + 1);
  from_path.push_back(from);
  to_path.push_back(to);
  for (int depth = *from_depth; depth > *to_depth; --depth) {
    const int* parent = index.find_parent(from_path.back());
    if (parent == nullptr) {
      Rcpp::stop("unexpected dev error 2541: Reached node with no parent while ascending 'from' (node %d)",
                 from_path.back());
    }
    from_path.push_back(*parent);
  }
  for (int depth = *to_depth; depth > *from_depth; --depth) {
    const int* parent = index.find_parent(to_path.back());
    if (parent == nullptr) {
      Rcpp::stop("unexpected dev error 2542: Reached node with no parent while ascending 'to' (node %d)",
                 to_path.back());
    }
    to_path.push_back(*parent);
  }

  // Counted in 64 bits: the entry count plus 5 must not wrap.
  const long long step_bound = static_cast<long long>(index.depth.size()) + 5;
  long long steps = 0;
  while (from_path.back() != to_path.back()) {
    if (++steps > step_bound) Rcpp::stop("unexpected dev error 2543: nodepath failed to converge");
    const int* from_parent = index.find_parent(from_path.back());
    const int* to_parent = index.find_parent(to_path.back());
    if (from_parent == nullptr || to_parent == nullptr) {
      Rcpp::stop("unexpected dev error 2544: Reached root without convergence");
    }
    from_path.push_back(*from_parent);
    to_path.push_back(*to_parent);
  }

  // The meeting node ends both paths; it is listed once.
  Rcpp::IntegerVector path(from_path.size() + to_path.size() - 1);
  const auto after_from = std::copy(from_path.begin(), from_path.end(), path.begin());
  std::copy(to_path.rbegin() + 1, to_path.rend(), after_from);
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
  const std::size_t entries = index.children.entry_total();
  std::vector<int> stack(1, node);
  std::size_t taken = 0;
  bool cycle_ruled_out = false;
  while (!stack.empty()) {
    const int current = stack.back();
    stack.pop_back();
    if (current <= maxId) visit(current);
    const ChildList list = index.find_children(current);
    stack.insert(stack.end(), list.first, list.last);
    if (!cycle_ruled_out && ++taken > entries + 1) {
      int id_on_cycle;
      if (find_child_cycle(index, node, id_on_cycle)) {
        Rcpp::stop("subtree of node %d has a cycle through node %d", node, id_on_cycle);
      }
      cycle_ruled_out = true;
    }
  }
}

}  // namespace

Rcpp::IntegerVector rcpp_getDescendantsFast(SEXP tree, int node, int maxId) {
  const TreeHandle handle(tree);
  std::vector<int> result;
  walk_subtree(handle, node, maxId, [&](int id) { result.push_back(id); });
  return Rcpp::wrap(result);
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
