#include "r/induced_subtree.h"

#include "core/index/clade_cache.h"
#include "core/common/errors.h"
#include "core/common/interrupts.h"
#include "r/lineage_queries.h"
#include "core/queries/node_checks.h"
#include "r/r_vectors.h"
#include "core/index/tree_build.h"
#include "r/tree_handle.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace dendrokit {

namespace {

// The nodes of an induced subtree as ranks of the index's order, in that
// order; for each, its depth in the tree, and in the subtree the place in
// this list of its parent (none for the first, its root), its depth and
// its number of nodes, itself included.
struct InducedNodes {
  std::vector<std::uint32_t> ranks;
  std::vector<int> depths;
  std::vector<std::uint32_t> parents;
  std::vector<std::uint32_t> levels;
  std::vector<std::uint32_t> sizes;
};

// The parents of nodes listed in rank order: the nearest earlier node whose
// range still holds each, kept on a stack of open ranges; a node's subtree
// is the places up to the one that closes its range.
void link_in_rank_order(const TreeOrder& order, InducedNodes& nodes) {
  const std::uint32_t count = static_cast<std::uint32_t>(nodes.ranks.size());
  std::vector<std::uint32_t> open;
  nodes.parents.resize(count);
  nodes.levels.resize(count);
  nodes.sizes.resize(count);
  const auto close_through = [&](std::uint32_t place) {
    nodes.sizes[open.back()] = place - open.back();
    open.pop_back();
  };
  for (std::uint32_t place = 0; place < count; ++place) {
    const std::uint32_t rank = nodes.ranks[place];
    while (!open.empty() && order.end_at(nodes.ranks[open.back()]) <= rank) close_through(place);
    nodes.parents[place] = open.empty() ? none : open.back();
    nodes.levels[place] = static_cast<std::uint32_t>(open.size());
    open.push_back(place);
  }
  while (!open.empty()) close_through(count);
}

// From a few tips, given as sorted distinct ranks: they and the common
// ancestors of neighbours.
InducedNodes induced_by_tips(const TreeIndex& index, std::vector<std::uint32_t> tip_ranks, InterruptCountdown& work) {
  const TreeOrder& order = index.order;
  InducedNodes nodes;
  nodes.ranks = tip_ranks;
  for (std::size_t place = 1; place < tip_ranks.size(); ++place) {
    const std::uint32_t meeting =
        common_ancestor_slot(index, order.slot_at(tip_ranks[place - 1]), order.slot_at(tip_ranks[place]));
    nodes.ranks.push_back(order.rank(meeting));
    work.step();
  }
  std::sort(nodes.ranks.begin(), nodes.ranks.end());
  nodes.ranks.erase(std::unique(nodes.ranks.begin(), nodes.ranks.end()), nodes.ranks.end());
  for (const std::uint32_t rank : nodes.ranks) nodes.depths.push_back(index.depth_at(order.slot_at(rank)));
  link_in_rank_order(order, nodes);
  return nodes;
}

// The subtrees of the ranks [first, end), a subtree's range, whose tips
// are all in `dropped` (sorted ranks), as the ranges of the largest such
// subtrees in order; and each node that loses children to them, by rank,
// with the number of its children left.
struct DroppedSubtrees {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> parents;
};

// Each dropped tip climbs while its parent's tips are all dropped (tips
// counted in the clade cache, dropped ones by a search of `dropped`); the
// tips inside the subtree it reached need no climb. So it costs the size of
// the dropped subtrees and a search per step, whatever the tree's size.
DroppedSubtrees dropped_subtrees(TreeIndex& index, std::uint32_t first, const std::vector<std::uint32_t>& dropped,
                                 InterruptCountdown& work) {
  DroppedSubtrees found;
  if (dropped.empty()) return found;
  const TreeOrder& order = index.order;
  const std::vector<std::uint32_t>& tips_before = clade_counts(index, work).tips_before_rank;
  const auto all_dropped = [&](std::uint32_t rank) {
    const std::uint32_t end = order.end_at(rank);
    const auto from = std::lower_bound(dropped.begin(), dropped.end(), rank);
    const auto to = std::lower_bound(from, dropped.end(), end);
    return static_cast<std::uint32_t>(to - from) == tips_before[end] - tips_before[rank];
  };
  std::vector<std::uint32_t> losing;
  for (std::size_t next = 0; next < dropped.size();) {
    std::uint32_t head = dropped[next];
    std::uint32_t parent = none;
    while (head != first) {
      parent = order.rank(index.parent_slot(order.slot_at(head)));
      if (!all_dropped(parent)) break;
      head = parent;
      parent = none;
      work.step();
    }
    const std::uint32_t head_end = order.end_at(head);
    found.ranges.emplace_back(head, head_end);
    if (parent != none) losing.push_back(parent);
    while (next < dropped.size() && dropped[next] < head_end) ++next;
  }
  std::sort(losing.begin(), losing.end());
  for (std::size_t place = 0; place < losing.size();) {
    const std::uint32_t parent = losing[place];
    std::uint32_t lost = 0;
    for (; place < losing.size() && losing[place] == parent; ++place) ++lost;
    std::uint32_t children = 0;
    for (std::uint32_t child = parent + 1; child < order.end_at(parent); child = order.end_at(child)) ++children;
    found.parents.emplace_back(parent, children - lost);
    work.add(children);
  }
  return found;
}

// From every tip of the ranks [first, end), a subtree's range, but those of
// `dropped` (sorted ranks): a node is in when it is a kept tip, or when two
// or more of its children hold kept tips, which is every node of two
// children or more but those that lose children to the dropped subtrees.
// One pass over the range in order, which jumps over the dropped subtrees.
InducedNodes induced_by_range(TreeIndex& index, std::uint32_t first, std::uint32_t end,
                              const std::vector<std::uint32_t>& dropped, InterruptCountdown& work) {
  const TreeOrder& order = index.order;
  const DroppedSubtrees cut = dropped_subtrees(index, first, dropped, work);
  InducedNodes nodes;
  nodes.ranks.reserve(end - first);
  nodes.depths.reserve(end - first);
  // The ends of the ranges the pass is in, for the depths.
  std::vector<std::uint32_t> open;
  const int first_depth = index.depth_at(order.slot_at(first));
  auto next_range = cut.ranges.begin();
  auto next_parent = cut.parents.begin();
  for (std::uint32_t rank = first; rank < end; ++rank) {
    if (next_range != cut.ranges.end() && next_range->first == rank) {
      rank = next_range->second - 1;
      ++next_range;
      continue;
    }
    while (!open.empty() && open.back() <= rank) open.pop_back();
    const std::uint32_t rank_end = order.end_at(rank);
    bool in = rank_end == rank + 1 || order.end_at(rank + 1) != rank_end;
    if (next_parent != cut.parents.end() && next_parent->first == rank) {
      in = next_parent->second >= 2;
      ++next_parent;
    }
    if (in) {
      nodes.ranks.push_back(rank);
      nodes.depths.push_back(first_depth + static_cast<int>(open.size()));
    }
    open.push_back(rank_end);
    work.step();
  }
  link_in_rank_order(order, nodes);
  return nodes;
}

// Whether ape's drop.tip() would have removed nodes left with one child:
// the root is not the tree's, or an edge of the result spans several.
bool removes_nodes(const InducedNodes& nodes) {
  if (nodes.ranks.front() != 0) return true;
  for (std::size_t place = 1; place < nodes.ranks.size(); ++place) {
    if (nodes.depths[place] - nodes.depths[nodes.parents[place]] > 1) return true;
  }
  return false;
}

// The lengths a cut reads: the length above each slot, and the root
// distances when they are there. An edge of the result that stands for
// several of the tree then has the exact sum that path_length() gives,
// from the root distances, or else added edge by edge up the path.
struct CladeLengths {
  const CladeCache* cache = nullptr;

  // From `above` down to `below`, a slot below it.
  double between(const TreeIndex& index, std::uint32_t above, std::uint32_t below) const {
    if (above == below) return 0;
    if (cache->root_distances.empty()) return path_length_by_edges(index, *cache, below, above, above);
    return path_length(index, *cache, above, below, above);
  }
};

// The cut's lengths, with root distances only where climbing the edges of
// the result that stand for several would outgrow them
// (climbs_outgrow_distances): so the first cut of a tree reads its lengths
// but does not sum them all.
CladeLengths cut_lengths(TreeIndex& index, const InducedNodes& nodes, SEXP edge, SEXP edgeLength,
                         InterruptCountdown& work) {
  std::size_t climbed = 0;
  for (std::size_t place = 1; place < nodes.ranks.size(); ++place) {
    const int edges = nodes.depths[place] - nodes.depths[nodes.parents[place]];
    if (edges > 1) climbed += static_cast<std::size_t>(edges);
  }
  CladeLengths lengths;
  lengths.cache = &lengths_from_rows(index, edge, edgeLength, work, CachedLengths::edges);
  if (climbs_outgrow_distances(index, climbed)) lengths.cache = &lengths_from_rows(index, edge, edgeLength, work);
  return lengths;
}

// The list the routines answer with (see induced_subtree.h), the ids of
// the result numbered as ape numbers them.
SEXP induced_tree_result(TreeIndex& index, const InducedNodes& nodes, SEXP edge, SEXP edgeLength,
                         InterruptCountdown& work) {
  const TreeOrder& order = index.order;
  const CladeCache& numbering = clade_numbering(index, work);
  const bool ape_numbered = numbering.ape_numbered;
  const std::uint32_t tree_tips = numbering.tree_tips;
  const CladeLengths lengths = Rf_isNull(edgeLength) ? CladeLengths() : cut_lengths(index, nodes, edge, edgeLength, work);

  // The pre-order of the result with children in row order: the index's
  // order runs their children the other way round, so in its reverse each
  // subtree ends with its head; a node's place in the pre-order is then
  // where its subtree starts in that reverse, moved on by the nodes above it.
  const std::uint32_t count = static_cast<std::uint32_t>(nodes.ranks.size());
  const std::vector<std::uint32_t>& sizes = nodes.sizes;
  const std::vector<std::uint32_t>& depths = nodes.levels;
  std::vector<std::uint32_t> preorder(count);
  for (std::uint32_t place = 0; place < count; ++place) {
    preorder[count - place - sizes[place] + depths[place]] = place;
  }
  work.add(count);

  std::vector<int> ids(count);
  for (std::uint32_t place = 0; place < count; ++place) ids[place] = index.slots.id_of(order.slot_at(nodes.ranks[place]));
  std::vector<std::uint32_t> tips, inner;
  for (const std::uint32_t place : preorder) {
    if (place == 0) continue;
    (sizes[place] == 1 ? tips : inner).push_back(place);
  }
  if (count == 1) tips.push_back(0);
  const auto by_id = [&](std::uint32_t a, std::uint32_t b) { return ids[a] < ids[b]; };
  if (ape_numbered && !std::is_sorted(tips.begin(), tips.end(), by_id)) std::sort(tips.begin(), tips.end(), by_id);
  if (ape_numbered && !std::is_sorted(inner.begin(), inner.end(), by_id) && !removes_nodes(nodes)) {
    std::sort(inner.begin(), inner.end(), by_id);
  }

  // New ids from 1: the tips, the root, the other nodes.
  std::vector<int> new_ids(count);
  Rcpp::IntegerVector old_ids = new_id_vector(count);
  int next_id = 1;
  const auto number = [&](std::uint32_t place) {
    new_ids[place] = next_id;
    old_ids[next_id - 1] = ids[place];
    ++next_id;
  };
  for (const std::uint32_t place : tips) number(place);
  if (count > 1) number(0);
  for (const std::uint32_t place : inner) number(place);

  const R_xlen_t rows = count - 1;
  Rcpp::IntegerMatrix edge_rows(Rcpp::no_init(rows, 2));
  Rcpp::RObject edge_lengths;
  double* row_lengths = nullptr;
  if (lengths.cache != nullptr) {
    edge_lengths = allocate_vector(REALSXP, rows);
    row_lengths = REAL(edge_lengths);
  }
  // Place by place, reading in order and writing each row where the
  // pre-order puts it.
  for (std::uint32_t place = 1; place < count; ++place) {
    const R_xlen_t row = static_cast<R_xlen_t>(count - place - sizes[place] + depths[place]) - 1;
    const std::uint32_t parent = nodes.parents[place];
    edge_rows(row, 0) = new_ids[parent];
    edge_rows(row, 1) = new_ids[place];
    if (row_lengths != nullptr) {
      // An edge of the tree keeps its length; one that stands for several
      // has their exact sum.
      const std::uint32_t below = order.slot_at(nodes.ranks[place]);
      if (nodes.depths[place] == nodes.depths[parent] + 1) {
        row_lengths[row] = lengths.cache->parent_lengths[below];
      } else {
        row_lengths[row] = lengths.between(index, order.slot_at(nodes.ranks[parent]), below);
      }
    }
    work.step();
  }
  // The places are the result in its index's order, with every column of
  // that index at hand.
  const Rcpp::RObject handle = tree_handle_of(
      build_ranked_tree_index({new_ids.data(), sizes.data(), depths.data(), nodes.parents.data(), count}, work));
  return Rcpp::List::create(Rcpp::Named("edge") = edge_rows, Rcpp::Named("edge_length") = edge_lengths,
                            Rcpp::Named("handle") = handle, Rcpp::Named("ids") = old_ids,
                            Rcpp::Named("tip_count") = static_cast<int>(tips.size()),
                            Rcpp::Named("tree_tips") = static_cast<int>(tree_tips),
                            Rcpp::Named("ape_numbered") = ape_numbered);
}

// The index as the pruning routines need it: a tree.
TreeIndex& open_tree(const TreeHandle& handle) {
  TreeIndex& index = open_index(handle);
  if (!index.is_tree) stop_index_not_a_tree();
  return index;
}

// The sorted distinct ranks of `tips`, each checked to be a tip of the tree.
std::vector<std::uint32_t> tip_ranks(const TreeIndex& index, const Rcpp::IntegerVector& tips, InterruptCountdown& work) {
  std::vector<std::uint32_t> ranks(tips.size());
  for (R_xlen_t position = 0; position < tips.size(); ++position) {
    const std::uint32_t slot = clade_slot(index, tips[position]);
    const std::uint32_t rank = index.order.rank(slot);
    if (index.order.end_at(rank) != rank + 1) stop_node_not_a_tip(tips[position]);
    ranks[position] = rank;
    work.step();
  }
  std::sort(ranks.begin(), ranks.end());
  ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
  return ranks;
}

}  // namespace

SEXP rcpp_cutTipLabels(SEXP labels, SEXP ids) {
  if (TYPEOF(labels) != STRSXP) stop_not_text(Rf_type2char(TYPEOF(labels)));
  const Rcpp::IntegerVector positions(ids);
  if (ALTREP(labels) || !Rf_isNull(Rf_getAttrib(labels, R_NamesSymbol))) return R_NilValue;
  const R_xlen_t length = XLENGTH(labels);
  const R_xlen_t count = positions.size();
  const int* at = positions.begin();
  for (R_xlen_t place = 0; place < count; ++place) {
    if (at[place] == NA_INTEGER || at[place] < 1 || at[place] > length) return R_NilValue;
  }
  const SEXP* strings = STRING_PTR_RO(labels);
  Rcpp::CharacterVector cut(Rcpp::no_init(count));
  // Storing a string reads its header, a cache miss where the labels lie
  // scattered: asking for it well ahead overlaps the misses.
  constexpr R_xlen_t ahead = 64;
  for (R_xlen_t place = 0; place < count; ++place) {
    if (place + ahead < count) __builtin_prefetch(strings[at[place + ahead] - 1], 1);
    SET_STRING_ELT(cut, place, strings[at[place] - 1]);
  }
  return cut;
}

SEXP rcpp_keepTips(SEXP tree, Rcpp::IntegerVector tips, SEXP edge, SEXP edgeLength) {
  const TreeHandle handle(tree);
  TreeIndex& index = open_tree(handle);
  InterruptCountdown work;
  std::vector<std::uint32_t> ranks = tip_ranks(index, tips, work);
  if (ranks.empty()) stop_no_tip_left(false);
  if (ranks.size() == clade_numbering(index, work).tree_tips) return R_NilValue;
  return induced_tree_result(index, induced_by_tips(index, std::move(ranks), work), edge, edgeLength, work);
}

SEXP rcpp_dropTips(SEXP tree, Rcpp::IntegerVector tips, SEXP edge, SEXP edgeLength) {
  const TreeHandle handle(tree);
  TreeIndex& index = open_tree(handle);
  InterruptCountdown work;
  const std::vector<std::uint32_t> ranks = tip_ranks(index, tips, work);
  if (ranks.empty()) return R_NilValue;
  if (ranks.size() == clade_numbering(index, work).tree_tips) stop_no_tip_left(true);
  const std::uint32_t end = static_cast<std::uint32_t>(index.order.rank_count());
  return induced_tree_result(index, induced_by_range(index, 0, end, ranks, work), edge, edgeLength, work);
}

SEXP rcpp_extractClade(SEXP tree, int node, SEXP edge, SEXP edgeLength) {
  const TreeHandle handle(tree);
  TreeIndex& index = open_tree(handle);
  InterruptCountdown work;
  const std::uint32_t rank = index.order.rank(clade_slot(index, node));
  if (rank == 0) return R_NilValue;
  return induced_tree_result(index, induced_by_range(index, rank, index.order.end_at(rank), {}, work), edge,
                             edgeLength, work);
}

}  // namespace dendrokit
