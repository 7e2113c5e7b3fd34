#include "r/lineage_queries.h"

#include "core/index/clade_cache.h"
#include "core/common/errors.h"
#include "core/common/interrupts.h"
#include "core/queries/node_checks.h"
#include "core/index/ranked_tree.h"
#include "r/r_vectors.h"
#include "r/recycled_pairs.h"
#include "r/tree_handle.h"
#include "core/queries/walk_buffer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace dendrokit {

namespace {

// The pairs of a batch served by the ranked tree, in blocks: one step of
// every pair of the block at a time, so that the loads of a step, which are
// independent of each other, are served together by the memory system
// rather than one cache miss after another. Ids are still checked pair by
// pair, in order. Calls `visit(start, size, slots1, slots2, ranks1,
// ranks2)` for each block: its first pair, its size, and the slots and
// ranked-tree ranks of its pairs' ends.
constexpr int pair_block = 64;

template <typename Visit>
void for_each_ranked_block(const TreeIndex& index, const RankedTree& ranked, const Rcpp::IntegerVector& a,
                           const Rcpp::IntegerVector& b, InterruptCountdown& work, Visit visit) {
  const R_xlen_t count = pair_count(a.size(), b.size());
  std::uint32_t slots1[pair_block], slots2[pair_block], ranks1[pair_block], ranks2[pair_block];
  for (R_xlen_t start = 0; start < count; start += pair_block) {
    const int size = static_cast<int>(std::min<R_xlen_t>(pair_block, count - start));
    for (int pair = 0; pair < size; ++pair) {
      slots1[pair] = tree_slot(index, a[(start + pair) % a.size()]);
      slots2[pair] = tree_slot(index, b[(start + pair) % b.size()]);
      ranked.prefetch_rank(slots1[pair]);
      ranked.prefetch_rank(slots2[pair]);
    }
    for (int pair = 0; pair < size; ++pair) {
      ranks1[pair] = ranked.rank(slots1[pair]);
      ranks2[pair] = ranked.rank(slots2[pair]);
      ranked.prefetch_common_ancestor(ranks1[pair], ranks2[pair]);
    }
    visit(start, size, slots1, slots2, ranks1, ranks2);
    work.add(static_cast<std::size_t>(size));
  }
}

// Calls `measure(pair, slot1, slot2, meeting)` for each pair of ids and the
// slot of their common ancestor: from the ranked tree when the batch is
// large enough to make or use one, from the jump links otherwise.
template <typename Measure>
void for_each_path(TreeIndex& index, const Rcpp::IntegerVector& a, const Rcpp::IntegerVector& b,
                   InterruptCountdown& work, Measure measure) {
  const RankedTree* ranked = ranked_tree_for(index, static_cast<std::size_t>(pair_count(a.size(), b.size())), work);
  if (ranked == nullptr) {
    for_each_pair(a.size(), b.size(), [&](R_xlen_t pair, R_xlen_t first, R_xlen_t second) {
      const std::uint32_t slot1 = tree_slot(index, a[first]);
      const std::uint32_t slot2 = tree_slot(index, b[second]);
      measure(pair, slot1, slot2, common_ancestor_slot(index, slot1, slot2));
      work.step();
    });
    return;
  }
  for_each_ranked_block(index, *ranked, a, b, work,
                        [&](R_xlen_t start, int size, const std::uint32_t* slots1, const std::uint32_t* slots2,
                            const std::uint32_t* ranks1, const std::uint32_t* ranks2) {
    std::uint32_t meetings[pair_block];
    for (int pair = 0; pair < size; ++pair) meetings[pair] = ranked->common_ancestor(ranks1[pair], ranks2[pair]);
    for (int pair = 0; pair < size; ++pair) meetings[pair] = index.slots.find(ranked->id_at(meetings[pair]));
    for (int pair = 0; pair < size; ++pair) measure(start + pair, slots1[pair], slots2[pair], meetings[pair]);
  });
}

// The lengths of each pair's path into `sums`, through the ranked tree's
// root distances (clade_ranked_distances), for a batch that has made the
// ranked tree: its ends' distances and, at a child of the common ancestor,
// the ancestor's, three loads; path_length's way for pairs of one node and
// where the paired sum proves nothing.
void ranked_path_lengths(TreeIndex& index, const RankedTree& ranked, const Rcpp::IntegerVector& a,
                         const Rcpp::IntegerVector& b, double* sums, InterruptCountdown& work) {
  const CladeCache& cache = clade_ranked_distances(index, ranked, work);
  const RankedDistances* distances = cache.ranked_distances.data();
  for_each_ranked_block(index, ranked, a, b, work,
                        [&](R_xlen_t start, int size, const std::uint32_t* slots1, const std::uint32_t* slots2,
                            const std::uint32_t* ranks1, const std::uint32_t* ranks2) {
    std::uint32_t below_meeting[pair_block];
    for (int pair = 0; pair < size; ++pair) {
      __builtin_prefetch(distances + ranks1[pair]);
      __builtin_prefetch(distances + ranks2[pair]);
    }
    for (int pair = 0; pair < size; ++pair) {
      below_meeting[pair] = ranks1[pair] == ranks2[pair] ? none : ranked.child_of_common_ancestor(ranks1[pair], ranks2[pair]);
      if (below_meeting[pair] != none) __builtin_prefetch(&distances[below_meeting[pair]].parent);
    }
    for (int pair = 0; pair < size; ++pair) {
      const std::uint32_t below = below_meeting[pair];
      if (below != none) {
        const PairedDouble total = paired_path_length(distances[ranks1[pair]].node, distances[ranks2[pair]].node,
                                                      distances[below].parent);
        if (proves_rounding(total, cache.distance_error)) {
          sums[start + pair] = total.high;
          continue;
        }
      }
      const std::uint32_t meeting = index.slots.find(ranked.id_at(ranked.common_ancestor(ranks1[pair], ranks2[pair])));
      sums[start + pair] = path_length_by_edges(index, cache, slots1[pair], slots2[pair], meeting);
    }
  });
}

}  // namespace

const CladeCache& lengths_from_rows(TreeIndex& index, SEXP edge, SEXP edgeLength, InterruptCountdown& work,
                                    CachedLengths wanted) {
  const CladeCache& cache = index.clade_cache;
  const bool computed = wanted == CachedLengths::edges ? !cache.parent_lengths.empty() : !cache.root_distances.empty();
  if (!computed) {
    const Rcpp::IntegerMatrix edge_rows(edge);
    const Rcpp::NumericVector lengths(edgeLength);
    const std::size_t rows = edge_rows.nrow();
    if (edge_rows.ncol() < 2) stop_edge_columns(edge_rows.ncol());
    if (static_cast<std::size_t>(lengths.size()) != rows) {
      stop_edge_length_count(static_cast<double>(lengths.size()), static_cast<double>(rows));
    }
    if (wanted == CachedLengths::edges) {
      clade_edge_lengths(index, edge_rows.begin() + rows, lengths.begin(), rows, work);
    } else {
      clade_path_lengths(index, edge_rows.begin() + rows, lengths.begin(), rows, work);
    }
  }
  return cache;
}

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
// the lengths on the path as path_length() gives it (clade_cache.h): the
// exact sum rounded once, lengths above the pair playing no part. `edge`
// and `edgeLength`, the edge matrix the index was built from and one length
// per row, are read only to compute the root distances, when there are
// pairs and the cache is empty, before the ids are checked: a length count
// other than the row count is an error; a missing length makes the sums
// across it missing (path_length). A batch of pairs large for its tree
// makes the ranked tree (ranked_tree.h) if the index has none.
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
  const CladeCache& cache = lengths_from_rows(index, edge, edgeLength, work);
  double* sums = result.begin();
  const RankedTree* ranked = ranked_tree_for(index, static_cast<std::size_t>(count), work);
  if (ranked != nullptr) {
    ranked_path_lengths(index, *ranked, a, b, sums, work);
    return result;
  }
  for_each_path(index, a, b, work,
                [&](R_xlen_t pair, std::uint32_t slot1, std::uint32_t slot2, std::uint32_t meeting) {
    sums[pair] = path_length(index, cache, slot1, slot2, meeting);
  });
  return result;
}

// The edges from the root to each node, or with `edgeLength` (not NULL) the
// sum of their lengths as path_length() gives it (the root's own length
// plays no part). Checks and reads as the distances do, with the root as
// the other end of every path, except that the root distances are computed
// only when climbing from each node to the root would outgrow them
// (climbs_outgrow_distances); until then each sum is added edge by edge.
SEXP rcpp_getNodeDepths(SEXP tree, Rcpp::IntegerVector nodes, SEXP edge, SEXP edgeLength) {
  const TreeHandle handle(tree);
  TreeIndex& index = open_index(handle);
  InterruptCountdown work;
  const R_xlen_t count = nodes.size();
  if (Rf_isNull(edgeLength)) {
    Rcpp::IntegerVector result(Rcpp::no_init(count));
    for (R_xlen_t position = 0; position < count; ++position) {
      result[position] = index.depth_at(tree_slot(index, nodes[position]));
      work.step();
    }
    return result;
  }
  Rcpp::NumericVector result(Rcpp::no_init(count));
  if (count == 0) return result;
  const CladeCache* cache = &lengths_from_rows(index, edge, edgeLength, work, CachedLengths::edges);
  if (cache->root_distances.empty()) {
    // A few nodes climb to the root (ids checked in order, as below), until
    // climbs would outgrow the root distances of the whole tree.
    std::size_t climbed = 0;
    for (R_xlen_t position = 0; position < count && climbed * 4 < index.slots.size(); ++position) {
      climbed += static_cast<std::size_t>(index.depth_at(tree_slot(index, nodes[position])));
    }
    work.add(static_cast<std::size_t>(count));
    if (climbs_outgrow_distances(index, climbed)) cache = &lengths_from_rows(index, edge, edgeLength, work);
  }
  const std::uint32_t root = index.is_tree ? index.order.slot_at(0) : covered_root(index);
  double* depths = result.begin();
  for (R_xlen_t position = 0; position < count; ++position) {
    const std::uint32_t slot = tree_slot(index, nodes[position]);
    depths[position] = cache->root_distances.empty() ? path_length_by_edges(index, *cache, slot, root, root)
                                                     : root_path_length(index, *cache, root, slot);
    work.step();
  }
  return result;
}

// For each element of the list `sets` (taken as the set form of the common
// ancestor takes it): whether its tips are exactly the tips of the subtree
// of their common ancestor. That ancestor is the one of the set's first
// and last tips in the order, whose range then holds every other, and the
// set is that subtree's when it has as many distinct tips. Every id is
// checked as a clade (so a repeated child below it is refused) and as a
// tip; an empty set is refused. Reads the tip counts of the clade cache,
// computed on first use.
Rcpp::LogicalVector rcpp_isMonophyletic(SEXP tree, SEXP sets) {
  // Checked before the handle, as a failed conversion would be.
  if (TYPEOF(sets) != VECSXP) stop_not_a_list(Rf_type2char(TYPEOF(sets)));
  const TreeHandle handle(tree);
  TreeIndex& index = open_index(handle);
  InterruptCountdown work;
  const TreeOrder& order = index.order;
  const R_xlen_t count = Rf_xlength(sets);
  Rcpp::LogicalVector result(Rcpp::no_init(count));
  WalkBuffer<std::uint32_t> ranks;
  for (R_xlen_t set = 0; set < count; ++set) {
    const Rcpp::IntegerVector ids = Rcpp::as<Rcpp::IntegerVector>(VECTOR_ELT(sets, set));
    if (ids.size() == 0) stop_empty_tip_set(static_cast<double>(set) + 1);
    ranks.clear();
    for (R_xlen_t position = 0; position < ids.size(); ++position) {
      const std::uint32_t rank = order.rank(clade_slot(index, ids[position]));
      if (order.end_at(rank) != rank + 1) stop_node_not_a_tip(ids[position]);
      ranks.push_back(rank);
      work.step();
    }
    std::sort(ranks.begin(), ranks.end());
    const std::size_t distinct = static_cast<std::size_t>(std::unique(ranks.begin(), ranks.end()) - ranks.begin());
    const std::uint32_t meeting = common_ancestor_slot(index, order.slot_at(ranks.front()), order.slot_at(ranks[distinct - 1]));
    const std::vector<std::uint32_t>& tips_before = clade_counts(index, work).tips_before_rank;
    const std::uint32_t first = order.rank(clade_slot(index, index.slots.id_of(meeting)));
    result[set] = tips_before[order.end_at(first)] - tips_before[first] == distinct;
    work.add(distinct);
  }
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
