#include "r/tree_queries.h"

#include "core/common/errors.h"
#include "r/r_vectors.h"
#include "core/queries/subtree_walk.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace dendrokit {

int common_ancestor(const TreeHandle& handle, int node1, int node2, InterruptCountdown& work) {
  if (node1 == node2) return node1;
  return climb_to_common_ancestor(open_index(handle), node1, node2, work);
}

int rcpp_getMRCA(SEXP tree, int node1, int node2) {
  const TreeHandle handle(tree);
  InterruptCountdown work;
  return common_ancestor(handle, node1, node2, work);
}

Rcpp::IntegerVector node_path_vector(const TreeIndex& index, int from, int to, NodePath& scratch,
                                     InterruptCountdown& work) {
  find_node_path(index, from, to, scratch, work);
  Rcpp::IntegerVector result = new_id_vector(scratch.size());
  scratch.write(result.begin());
  return result;
}

Rcpp::IntegerVector rcpp_nodepathFast(SEXP tree, int from, int to) {
  const TreeHandle handle(tree);
  const TreeIndex& index = open_index(handle);
  InterruptCountdown work;
  NodePath scratch;
  return node_path_vector(index, from, to, scratch, work);
}

namespace {

// The collected ids of a walk, as a new R vector.
Rcpp::IntegerVector id_vector_of(const WalkBuffer<int>& collected) {
  Rcpp::IntegerVector ids = new_id_vector(collected.size());
  std::copy(collected.begin(), collected.end(), ids.begin());
  return ids;
}

// The ids of ranks [first, last) not above `maxId`, in rank order: counted,
// then copied straight into the vector.
Rcpp::IntegerVector ranked_ids_vector(const TreeIndex& index, std::uint32_t first, std::uint32_t last, int maxId,
                                      InterruptCountdown& work) {
  std::size_t kept = 0;
  for_ranked_ids(index, first, last, [&](int id) { kept += id <= maxId; });
  Rcpp::IntegerVector result = new_id_vector(kept);
  int* out = result.begin();
  if (kept == last - first) {
    for_ranked_ids(index, first, last, [&](int id) { *out++ = id; });
  } else {
    for_ranked_ids(index, first, last, [&](int id) {
      if (id <= maxId) *out++ = id;
    });
  }
  work.add(last - first);
  return result;
}

// One flag for each id of 0..maxId, in 64-bit words, counting the flagged
// ids of 1..maxId.
class IdFlags {
public:
  explicit IdFlags(std::size_t ids) : words((ids + 63) / 64, 0), ids(ids) {}

  void set(int id) {
    if (id < 0 || static_cast<std::size_t>(id) >= ids) return;
    std::uint64_t& word = words[static_cast<std::size_t>(id) >> 6];
    const std::uint64_t bit = std::uint64_t(1) << (id & 63);
    if ((word & bit) == 0 && id > 0) ++flagged_from_one;
    word |= bit;
  }

  // The ids of 1..maxId without a flag, ascending; all of 0..maxId have a
  // flag slot.
  Rcpp::IntegerVector unflagged(int maxId, InterruptCountdown& work) const {
    Rcpp::IntegerVector result = new_id_vector(static_cast<std::size_t>(maxId) - flagged_from_one);
    int* out = result.begin();
    for (std::size_t w = 0; w < words.size(); ++w) {
      const long long base = static_cast<long long>(w) * 64;
      const int low = static_cast<int>(std::max(base, 1LL));
      const int high = static_cast<int>(std::min(base + 63, static_cast<long long>(maxId)));
      const std::uint64_t bits = words[w];
      if (bits == 0) {
        for (int id = low; id <= high; ++id) *out++ = id;
      } else {
        for (int id = low; id <= high; ++id) {
          if (((bits >> (id - base)) & 1U) == 0) *out++ = id;
        }
      }
      work.add(64);
    }
    return result;
  }

private:
  std::vector<std::uint64_t> words;
  std::size_t ids;
  std::size_t flagged_from_one = 0;
};

}  // namespace

Rcpp::IntegerVector descendants_vector(const TreeIndex& index, int node, int maxId, InterruptCountdown& work) {
  const std::uint32_t start = index.slots.find(node);
  if (index.order.contains(start)) {
    return ranked_ids_vector(index, index.order.rank(start), index.order.subtree_end(start), maxId, work);
  }
  WalkBuffer<int> result;
  walk_subtree(
      index, node, maxId, [&](int id) { result.push_back(id); },
      [&](std::uint32_t first, std::uint32_t last) {
        for_ranked_ids(index, first, last, [&](int id) {
          if (id <= maxId) result.push_back(id);
        });
      },
      work);
  return id_vector_of(result);
}

Rcpp::IntegerVector tips_vector(const TreeIndex& index, int node, int maxId, InterruptCountdown& work) {
  WalkBuffer<int> result;
  const auto keep = [&](int id) {
    if (id <= maxId) result.push_back(id);
  };
  // Outside the order the walk hands over ids one at a time; an id without
  // a slot (a start the tree does not hold) has no children either.
  const auto keep_if_tip = [&](int id) {
    const std::uint32_t slot = index.slots.find(id);
    if (slot == none || !index.has_children(slot)) result.push_back(id);
  };
  walk_subtree(
      index, node, maxId, keep_if_tip,
      [&](std::uint32_t first, std::uint32_t last) { for_ranked_tips(index, first, last, keep); }, work);
  return id_vector_of(result);
}

Rcpp::IntegerVector rcpp_getDescendantsFast(SEXP tree, int node, int maxId) {
  const TreeHandle handle(tree);
  const TreeIndex& index = open_index(handle);
  InterruptCountdown work;
  return descendants_vector(index, node, maxId, work);
}

Rcpp::IntegerVector rcpp_getNonDescendantsFast(SEXP tree, int node, int maxId) {
  const TreeHandle handle(tree);
  // One flag for each id of 0..maxId. Below -1, and at INT_MAX where
  // maxId + 1 wraps, there is no such count: those bounds get no flags, walk
  // like -1 does and fail as it does, after the walk.
  const bool countable = maxId >= -1 && maxId < INT_MAX;
  IdFlags in_subtree(countable ? static_cast<std::size_t>(maxId) + 1 : 0);
  const TreeIndex& index = open_index(handle);
  InterruptCountdown work;
  take_subtree_once(index, node, [&](int id) { in_subtree.set(id); }, work);
  if (!countable || maxId < 0) stop_negative_reservation();
  return in_subtree.unflagged(maxId, work);
}

}  // namespace dendrokit
