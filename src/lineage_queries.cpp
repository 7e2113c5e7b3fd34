#include "lineage_queries.h"

#include "clade_cache.h"
#include "errors.h"
#include "interrupts.h"
#include "reachable_walk.h"
#include "r_vectors.h"
#include "recycled_pairs.h"
#include "tree_handle.h"
#include "walk_buffer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace dendrokit {

namespace {

// How many rows name each slot as their child, up to 2.
std::vector<std::uint8_t> child_row_counts(const TreeIndex& index) {
  std::vector<std::uint8_t> counts(index.slots.size(), 0);
  for (std::uint32_t slot = 0; slot < counts.size(); ++slot) {
    index.for_each_child(slot, [&](std::uint32_t child) {
      if (counts[child] < 2) ++counts[child];
    });
  }
  return counts;
}

// Whether the build's walk from the root reached `slot`: child lists never
// change, so walking them again from the root tells.
bool reached_from_root(const TreeIndex& index, std::uint32_t slot) {
  InterruptCountdown work;
  bool reached = false;
  const auto mark = [&](std::uint32_t finished) { reached = reached || finished == slot; };
  visit_reachable_once(
      index, covered_root(index), [](std::uint32_t) { return false; }, mark, mark, work);
  return reached;
}

// Why a slot with a depth that the root reaches is not covered: on its way
// up the parent entries, some id is the child of two rows.
int repeated_child_above(const TreeIndex& index, std::uint32_t slot) {
  const std::vector<std::uint8_t> counts = child_row_counts(index);
  for (std::size_t steps = 0; slot != none && steps <= index.parent.size(); ++steps) {
    if (counts[slot] > 1) return index.slots.id_of(slot);
    const int* parent = index.parent.find(slot);
    if (parent == nullptr) break;
    slot = index.slots.find(*parent);
  }
  return NA_INTEGER;
}

// Why a slot in the cover heads no proper subtree: below it, some id is the
// child of two rows.
int repeated_child_below(const TreeIndex& index, std::uint32_t slot) {
  const std::vector<std::uint8_t> counts = child_row_counts(index);
  InterruptCountdown work;
  int found = NA_INTEGER;
  const auto check = [&](std::uint32_t below) {
    if (found == NA_INTEGER && counts[below] > 1) found = index.slots.id_of(below);
  };
  visit_reachable_once(
      index, slot, [](std::uint32_t) { return false; }, check, check, work);
  return found;
}

[[noreturn]] __attribute__((noinline)) void refuse_node(const TreeIndex& index, int id, std::uint32_t slot) {
  const bool has_entry = slot != none &&
                         (index.has_children(slot) ||
                          index.parent.find(slot) != nullptr || index.depth.find(slot) != nullptr);
  if (!has_entry) stop_node_outside_tree(id);
  // Entries of an id that no edge row names can only come from the
  // common-ancestor query; an id of the rows keeps its reason whatever that
  // query inserted for it.
  const bool in_rows = index.has_children(slot) || child_row_counts(index)[slot] > 0;
  if (!in_rows) stop_node_added_outside_tree(id);
  if (!reached_from_root(index, slot)) stop_node_unreached(id);
  stop_node_in_non_tree(id, repeated_child_above(index, slot));
}

// The covered slot of `id`; refused ids end the call.
inline std::uint32_t tree_slot(const TreeIndex& index, int id) {
  const std::uint32_t slot = index.slots.find(id);
  if (!index.jumps.covers(slot)) refuse_node(index, id, slot);
  return slot;
}

// The slot of `id` when it heads a proper subtree; refused ids end the call.
std::uint32_t clade_slot(const TreeIndex& index, int id) {
  const std::uint32_t slot = tree_slot(index, id);
  if (!index.order.contains(slot)) stop_clade_not_a_tree(id, repeated_child_below(index, slot));
  return slot;
}


// Calls `measure(pair, slot1, slot2, meeting)` for each pair of ids and the
// slot of their common ancestor.
template <typename Measure>
void for_each_path(const TreeIndex& index, const Rcpp::IntegerVector& a, const Rcpp::IntegerVector& b,
                   InterruptCountdown& work, Measure measure) {
  for_each_pair(a.size(), b.size(), [&](R_xlen_t pair, R_xlen_t first, R_xlen_t second) {
    const std::uint32_t slot1 = tree_slot(index, a[first]);
    const std::uint32_t slot2 = tree_slot(index, b[second]);
    measure(pair, slot1, slot2, common_ancestor_slot(index, slot1, slot2));
    work.step();
  });
}

// The cached edge lengths and their sums, computed from the edge rows and
// their lengths if the cache has none yet.
const CladeCache& path_lengths(TreeIndex& index, SEXP edge, SEXP edgeLength, InterruptCountdown& work) {
  if (index.clade_cache.jump_lengths.empty()) {
    const Rcpp::IntegerMatrix edge_rows(edge);
    const Rcpp::NumericVector lengths(edgeLength);
    const std::size_t rows = edge_rows.nrow();
    if (edge_rows.ncol() < 2) stop_edge_columns(edge_rows.ncol());
    if (static_cast<std::size_t>(lengths.size()) != rows) {
      stop_edge_length_count(static_cast<double>(lengths.size()), static_cast<double>(rows));
    }
    clade_path_lengths(index, edge_rows.begin() + rows, lengths.begin(), rows, work);
  }
  return index.clade_cache;
}

}  // namespace

// One ancestor per element of the list `sets` (anything but a list is
// refused before the type test, not converted; each element is converted to
// integer ids): the deepest node above all of its ids. Every id of a set is
// checked before the set's answer is final, but the climbs stop once the
// ancestor so far is the root. An empty set is refused.
Rcpp::IntegerVector rcpp_getMRCAOfSets(SEXP tree, SEXP sets) {
  // Checked before the handle, as a failed conversion would be.
  if (TYPEOF(sets) != VECSXP) stop_not_a_list(Rf_type2char(TYPEOF(sets)));
  const TreeHandle handle(tree);
  const TreeIndex& index = open_index(handle);
  InterruptCountdown work;
  const R_xlen_t count = Rf_xlength(sets);
  Rcpp::IntegerVector result(Rcpp::no_init(count));
  for (R_xlen_t set = 0; set < count; ++set) {
    const Rcpp::IntegerVector ids = Rcpp::as<Rcpp::IntegerVector>(VECTOR_ELT(sets, set));
    if (ids.size() == 0) stop_empty_node_set(static_cast<double>(set) + 1);
    std::uint32_t ancestor = tree_slot(index, ids[0]);
    for (R_xlen_t position = 1; position < ids.size(); ++position) {
      const std::uint32_t slot = tree_slot(index, ids[position]);
      if (index.depth_at(ancestor) > 0) ancestor = common_ancestor_slot(index, ancestor, slot);
      work.step();
    }
    result[set] = index.slots.id_of(ancestor);
    work.step();
  }
  return result;
}

// TRUE where `ancestor` is `node` or above it: the deeper-or-equal side
// climbs to the other's depth and the two slots are compared.
Rcpp::LogicalVector rcpp_getAncestryOfPairs(SEXP tree, Rcpp::IntegerVector ancestor, Rcpp::IntegerVector node) {
  const TreeHandle handle(tree);
  const TreeIndex& index = open_index(handle);
  InterruptCountdown work;
  Rcpp::LogicalVector result(Rcpp::no_init(pair_count(ancestor.size(), node.size())));
  int* answers = result.begin();
  for_each_pair(ancestor.size(), node.size(), [&](R_xlen_t pair, R_xlen_t first, R_xlen_t second) {
    const std::uint32_t above = tree_slot(index, ancestor[first]);
    const std::uint32_t below = tree_slot(index, node[second]);
    const int above_depth = index.depth_at(above);
    const int below_depth = index.depth_at(below);
    answers[pair] = above_depth <= below_depth && ancestor_at_depth(index, below, below_depth, above_depth) == above;
    work.step();
  });
  return result;
}

// For each node, the ids from its parent up to the root, one parent step
// each; a list of integer vectors.
Rcpp::List rcpp_getAncestors(SEXP tree, Rcpp::IntegerVector nodes) {
  const TreeHandle handle(tree);
  const TreeIndex& index = open_index(handle);
  InterruptCountdown work;
  Rcpp::List result = new_list(nodes.size());
  for (R_xlen_t position = 0; position < nodes.size(); ++position) {
    std::uint32_t slot = tree_slot(index, nodes[position]);
    const int depth = index.depth_at(slot);
    Rcpp::IntegerVector line = new_id_vector(static_cast<std::size_t>(depth));
    for (int step = 0; step < depth; ++step) {
      slot = index.parent_slot(slot);
      line[step] = index.slots.id_of(slot);
      work.step();
    }
    result[position] = line;
    work.step();
  }
  return result;
}

// All ids are checked first, and refused also when a slot below is reached
// twice; then the cached counts of tips (ids without children) or of all
// nodes of each subtree, head included.
Rcpp::IntegerVector rcpp_getCladeSizes(SEXP tree, Rcpp::IntegerVector nodes, bool tipsOnly) {
  const TreeHandle handle(tree);
  TreeIndex& index = open_index(handle);
  InterruptCountdown work;
  std::vector<std::uint32_t> slots(nodes.size());
  for (R_xlen_t position = 0; position < nodes.size(); ++position) {
    slots[position] = clade_slot(index, nodes[position]);
    work.step();
  }
  Rcpp::IntegerVector result(Rcpp::no_init(nodes.size()));
  if (slots.empty()) return result;
  const std::vector<std::uint32_t>& tips_before = clade_counts(index, work).tips_before_rank;
  const TreeOrder& order = index.order;
  for (std::size_t position = 0; position < slots.size(); ++position) {
    const std::uint32_t rank = order.rank(slots[position]);
    const std::uint32_t end = order.subtree_end(slots[position]);
    result[position] = static_cast<int>(tipsOnly ? tips_before[end] - tips_before[rank] : end - rank);
    work.step();
  }
  return result;
}

// Edges on the path of each pair (depth of a plus depth of b less twice the
// depth of their common ancestor); with `edgeLength` (not NULL), the sum of
// the lengths on the path, added up from cached edge lengths and jump-link
// sums as the climbs to the meeting node pass them (exact to an ulp or two;
// lengths above the pair never enter it). `edge` and `edgeLength`, the edge
// matrix the index was built from and one length per row, are read only to
// compute that cache, when there are pairs and the
// cache is empty, before the ids are checked: a length count other than the
// row count is an error, a missing length on an edge of the tree a refusal
// naming its child.
SEXP rcpp_getNodeDistances(SEXP tree, Rcpp::IntegerVector a, Rcpp::IntegerVector b, SEXP edge, SEXP edgeLength) {
  const TreeHandle handle(tree);
  TreeIndex& index = open_index(handle);
  InterruptCountdown work;
  const R_xlen_t count = pair_count(a.size(), b.size());

  if (Rf_isNull(edgeLength)) {
    Rcpp::IntegerVector result(Rcpp::no_init(count));
    int* edges = result.begin();
    for_each_path(index, a, b, work,
                  [&](R_xlen_t pair, std::uint32_t slot1, std::uint32_t slot2, std::uint32_t meeting) {
      const int meeting_depth = index.depth_at(meeting);
      edges[pair] = (index.depth_at(slot1) - meeting_depth) + (index.depth_at(slot2) - meeting_depth);
    });
    return result;
  }

  Rcpp::NumericVector result(Rcpp::no_init(count));
  if (count == 0) return result;
  const CladeCache& cache = path_lengths(index, edge, edgeLength, work);
  const double* parent_lengths = cache.parent_lengths.data();
  const LengthSum* jump_lengths = cache.jump_lengths.data();
  double* sums = result.begin();
  // The lengths of the path itself, added up as the climbs to the meeting
  // node pass them: nothing above the pair enters the sum.
  for_each_pair(a.size(), b.size(), [&](R_xlen_t pair, R_xlen_t first, R_xlen_t second) {
    const std::uint32_t slot1 = tree_slot(index, a[first]);
    const std::uint32_t slot2 = tree_slot(index, b[second]);
    LengthSum sum;
    common_ancestor_slot(index, slot1, slot2, [&](std::uint32_t slot, bool jumped) {
      if (jumped) {
        sum.add(jump_lengths[slot]);
      } else {
        sum.add(parent_lengths[slot]);
      }
    });
    sums[pair] = sum.value();
    work.step();
  });
  return result;
}

// For each node, the ids of its child list in row order, repeats included
// (a child named by two rows comes twice); a list of integer vectors, empty
// for a tip. Reads the child lists (for_each_child) after each node's check.
Rcpp::List rcpp_getChildren(SEXP tree, Rcpp::IntegerVector nodes) {
  const TreeHandle handle(tree);
  const TreeIndex& index = open_index(handle);
  InterruptCountdown work;
  Rcpp::List result = new_list(nodes.size());
  WalkBuffer<int> children;
  for (R_xlen_t position = 0; position < nodes.size(); ++position) {
    children.clear();
    index.for_each_child(tree_slot(index, nodes[position]),
                         [&](std::uint32_t child) { children.push_back(index.slots.id_of(child)); });
    Rcpp::IntegerVector ids = new_id_vector(children.size());
    std::copy(children.begin(), children.end(), ids.begin());
    result[position] = ids;
    work.add(children.size() + 1);
  }
  return result;
}

// For each node, its parent entry: the parent of the one row that names it
// as child; NA for the root, which no row of a tree names as child.
Rcpp::IntegerVector rcpp_getParents(SEXP tree, Rcpp::IntegerVector nodes) {
  const TreeHandle handle(tree);
  const TreeIndex& index = open_index(handle);
  InterruptCountdown work;
  Rcpp::IntegerVector result(Rcpp::no_init(nodes.size()));
  for (R_xlen_t position = 0; position < nodes.size(); ++position) {
    const std::uint32_t slot = tree_slot(index, nodes[position]);
    result[position] = index.depth_at(slot) == 0 ? NA_INTEGER : *index.parent.find(slot);
    work.step();
  }
  return result;
}

}  // namespace dendrokit
