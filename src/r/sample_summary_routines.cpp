/*
 * Answers R's questions about a sample of trees: codes for their tip labels, clade counts, support
 * for a reference tree's nodes, a consensus tree and distances between trees. The label routine
 * comes first in the flow, since the others take its integer codes instead of texts. Each of the
 * others enters the trees' pre-orders into one CladeTable, where a clade found in several trees
 * shares one entry, and then works on entry numbers and counts. Codes and nodes count from 0
 * inside and from 1 in what goes back to R.
 */
#include "r/sample_summary_routines.h"

#include "core/summaries/clade_table.h"
#include "core/common/interrupts.h"
#include "r/label_vector.h"
#include "r/r_vectors.h"
#include "r/sample_preorders.h"
#include "core/summaries/split_distances.h"
#include "r/tree_handle.h"

#include <boost/unordered/unordered_flat_map.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dendrokit {

namespace {

// A quick test by identity that compares no texts: the same R vector, or the same stretch of the
// same label store. False therefore does not mean that the labels differ, only that they have to
// be looked up.
bool same_labels(SEXP labels, SEXP before) {
  if (labels == before) return true;
  const LabelSlice* slice = stored_labels(labels);
  const LabelSlice* slice_before = stored_labels(before);
  return slice != nullptr && slice_before != nullptr && slice->store == slice_before->store &&
         slice->first == slice_before->first && slice->count == slice_before->count;
}

// The codes of the sample's labels, by text and by R string. Texts point into
// the labels of the call's arguments (R strings, label stores, UTF-8
// translations made for the call), which outlive it.
class SampleLabels {
public:
  static constexpr std::uint32_t unknown = 0xffffffffu;

  // The code of each label of `labels`, adding them when `adding`; unknown
  // for a label that is not the sample's.
  std::vector<std::uint32_t> codes_of(SEXP labels, bool adding) {
    const R_xlen_t count = XLENGTH(labels);
    std::vector<std::uint32_t> codes(count);
    const LabelSlice* slice = stored_labels(labels);
    // An all-ASCII store needs no translation, so its bytes serve as keys directly and no R string
    // is asked for.
    if (slice != nullptr && slice->store->all_ascii()) {
      slice->store->for_each_text(slice->first, slice->count, [&](std::size_t position, const char* data,
                                                                   std::size_t size) {
        codes[position] = code_of_text(std::string_view(data, size), adding);
      });
      return codes;
    }
    for (R_xlen_t position = 0; position < count; ++position) {
      const SEXP string = STRING_ELT(labels, position);
      // R shares one string object among equal strings of the same encoding, so a label met in an
      // earlier tree is usually found by its pointer, without translating or hashing its text.
      const auto known = by_string.find(string);
      if (known != by_string.end()) {
        codes[position] = known->second;
        continue;
      }
      // Translated so that the same label in two encodings gets one code: the two are different R
      // strings but equal UTF-8 texts.
      const char* text = Rf_translateCharUTF8(string);
      codes[position] = code_of_text(text, adding);
      // An unknown label is not remembered, so that by_string holds real codes only.
      if (codes[position] != unknown) by_string.emplace(string, codes[position]);
    }
    return codes;
  }

  std::uint32_t size() const { return static_cast<std::uint32_t>(by_text.size()); }

private:
  std::uint32_t code_of_text(std::string_view text, bool adding) {
    const auto known = by_text.find(text);
    if (known != by_text.end()) return known->second;
    if (!adding) return unknown;
    // Taken before the insertion, so codes run 0, 1, 2 in order of first appearance; a repeated
    // label gets its earlier code and uses up no new one.
    const std::uint32_t code = size();
    by_text.emplace(text, code);
    return code;
  }

  boost::unordered_flat_map<SEXP, std::uint32_t> by_string;
  boost::unordered_flat_map<std::string_view, std::uint32_t> by_text;
};

// What a tree's labels say against the first tree's: the labels it lacks, has
// beyond them, and has twice; NULL if none.
SEXP label_fault(R_xlen_t tree, SEXP labels, SEXP first_labels, const std::vector<std::uint32_t>& codes,
                 std::uint32_t sample_size) {
  std::vector<int> seen(sample_size, 0);
  std::vector<SEXP> extra, duplicated, missing;
  for (std::size_t position = 0; position < codes.size(); ++position) {
    if (codes[position] == SampleLabels::unknown) {
      // The test is true at the second sighting only, so a label that occurs three times (counts
      // 0, 1, 2 before the increment) is reported once.
      extra.push_back(STRING_ELT(labels, position));
    } else if (seen[codes[position]]++ == 1) {
      duplicated.push_back(STRING_ELT(labels, position));
    }
  }
  // A code serves as a position in the first tree's labels. That holds when those labels are
  // distinct; when the first tree itself repeats one, all its codes have been seen and nothing is
  // looked up here.
  for (std::uint32_t code = 0; code < sample_size; ++code) {
    if (seen[code] == 0) missing.push_back(STRING_ELT(first_labels, code));
  }
  if (extra.empty() && duplicated.empty() && missing.empty()) return R_NilValue;
  const auto strings = [](const std::vector<SEXP>& texts) {
    Rcpp::CharacterVector made(texts.size());
    for (std::size_t position = 0; position < texts.size(); ++position) made[position] = texts[position];
    return made;
  };
  return Rcpp::List::create(Rcpp::Named("tree") = static_cast<double>(tree + 1),
                            Rcpp::Named("missing") = strings(missing), Rcpp::Named("extra") = strings(extra),
                            Rcpp::Named("duplicated") = strings(duplicated));
}

Rcpp::List fault_only(SEXP fault) {
  return Rcpp::List::create(Rcpp::Named("codes") = R_NilValue, Rcpp::Named("fault") = fault);
}

Rcpp::IntegerVector sorted_tips(const CladeTable& table, std::uint32_t entry) {
  std::vector<std::uint32_t> tips;
  tips.reserve(table.size(entry));
  table.for_each_tip(entry, [&](std::uint32_t code) { tips.push_back(code); });
  // Sorted so that a clade's tips come out in code order, whatever order the table walks them in.
  std::sort(tips.begin(), tips.end());
  Rcpp::IntegerVector made = new_id_vector(tips.size());
  for (std::size_t position = 0; position < tips.size(); ++position) made[position] = static_cast<int>(tips[position] + 1);
  return made;
}

}  // namespace

SEXP rcpp_labelSample(SEXP treeObjects) {
  if (TYPEOF(treeObjects) != VECSXP) Rcpp::stop("trees must be a list");
  const R_xlen_t trees = XLENGTH(treeObjects);
  Rcpp::List codes = new_list(trees);
  Rcpp::List handles = new_list(trees);
  std::vector<int> stale;
  SampleLabels sample;
  InterruptCountdown work;
  SEXP labels_before = R_NilValue;
  SEXP first_labels = R_NilValue;
  for (R_xlen_t tree = 0; tree < trees; ++tree) {
    const SEXP object = VECTOR_ELT(treeObjects, tree);
    const SEXP labels = field_of(object, "tip_label");
    if (TYPEOF(labels) != STRSXP || XLENGTH(labels) == 0) {
      // A tree without usable labels is reported by its number alone, without the lists of labels
      // that label_fault gives.
      return fault_only(Rcpp::List::create(Rcpp::Named("tree") = static_cast<double>(tree + 1)));
    }
    const SEXP handle = field_of(object, "handle");
    handles[tree] = handle;
    // A pointer with a null address, as R leaves it after a saved object is loaded, does not end
    // the call: the tree's number is collected and returned in `stale`.
    if (TYPEOF(handle) == EXTPTRSXP && R_ExternalPtrAddr(handle) == nullptr) stale.push_back(static_cast<int>(tree + 1));
    const SEXP before = labels_before;
    labels_before = labels;
    if (tree == 0) first_labels = labels;
    if (tree > 0 && same_labels(labels, before)) {
      // Neighbours with the same labels share one R vector of codes, so a long sample over one
      // label store costs one look-up pass and one vector.
      codes[tree] = codes[tree - 1];
      continue;
    }
    // Only the first tree may add labels: its labels define the sample, and a label that turns up
    // later stays unknown.
    const std::vector<std::uint32_t> found = sample.codes_of(labels, tree == 0);
    const std::uint32_t sample_size = sample.size();
    bool whole = static_cast<std::uint32_t>(found.size()) == sample_size;
    for (const std::uint32_t code : found) whole = whole && code != SampleLabels::unknown;
    if (!whole || tree == 0) {
      const SEXP fault = label_fault(tree, labels, first_labels, found, sample_size);
      if (fault != R_NilValue) return fault_only(fault);
    }
    Rcpp::IntegerVector coded = new_id_vector(found.size());
    for (std::size_t position = 0; position < found.size(); ++position) coded[position] = static_cast<int>(found[position] + 1);
    codes[tree] = coded;
    work.add(found.size());
  }
  return Rcpp::List::create(Rcpp::Named("codes") = codes, Rcpp::Named("fault") = R_NilValue,
                            Rcpp::Named("handles") = handles, Rcpp::Named("stale") = Rcpp::IntegerVector(stale.begin(), stale.end()));
}

SEXP rcpp_countClades(SEXP trees, SEXP codes, SEXP rooted, SEXP collide) {
  const bool colliding = flag_of(collide, "collide");
  const bool is_rooted = flag_of(rooted, "rooted");
  SampleTrees sample(trees, codes);
  InterruptCountdown work;
  CladeTable table(sample.tip_count(), is_rooted, keys_of(colliding));
  count_sample(table, sample, work);
  // The entries are collected before the R vectors are made, since those need their final length.
  // In a rooted table listed() does not exclude a clade of all tips; the consensus adds that test
  // itself.
  std::vector<std::uint32_t> shown;
  for (std::uint32_t entry = table.tip_count(); entry < table.entry_count(); ++entry) {
    if (table.count(entry) > 0 && listed(table, entry)) shown.push_back(entry);
  }
  Rcpp::IntegerVector count = new_id_vector(shown.size());
  Rcpp::List tips = new_list(static_cast<R_xlen_t>(shown.size()));
  for (std::size_t row = 0; row < shown.size(); ++row) {
    count[row] = static_cast<int>(table.count(shown[row]));
    tips[row] = sorted_tips(table, shown[row]);
    work.add(table.size(shown[row]));
  }
  return Rcpp::List::create(Rcpp::Named("count") = count, Rcpp::Named("tips") = tips,
                            Rcpp::Named("trees") = static_cast<double>(table.trees_counted()));
}

SEXP rcpp_cladeSupport(SEXP tree, SEXP treeCodes, SEXP trees, SEXP codes, SEXP rooted, SEXP collide) {
  const bool colliding = flag_of(collide, "collide");
  const bool is_rooted = flag_of(rooted, "rooted");
  SampleTrees sample(trees, codes);
  InterruptCountdown work;
  CladeTable table(sample.tip_count(), is_rooted, keys_of(colliding));
  TreePreorder preorder;
  // The reference is not one of the sample's trees: the number -1 makes a message call it tree 0.
  const PreorderTips reference = preorder.read(tree, treeCodes, table.tip_count(), -1, work);
  // Entered without being counted, so the reference adds nothing to the support it is measured by.
  // The result is held as a copy, which later calls of enter cannot change.
  const std::vector<std::uint32_t> reference_entries = table.enter(reference, false, work);
  count_sample(table, sample, work);
  const TreeIndex& index = open_index(TreeHandle(tree));
  std::vector<std::uint32_t> inner;
  for (std::uint32_t rank = 0; rank < reference.rank_count; ++rank) {
    // A range that ends right after its own rank is a leaf, so this keeps the inner nodes, in
    // pre-order.
    if (index.order.end_at(rank) != rank + 1) inner.push_back(rank);
  }
  Rcpp::IntegerVector ids = new_id_vector(inner.size());
  Rcpp::IntegerVector count = new_id_vector(inner.size());
  for (std::size_t row = 0; row < inner.size(); ++row) {
    const std::uint32_t entry = reference_entries[inner[row]];
    ids[row] = index.slots.id_of(index.order.slot_at(inner[row]));
    // A rank for which the table gives no entry is reported as present in all the counted trees.
    count[row] = static_cast<int>(entry == CladeTable::none ? table.trees_counted() : table.count(entry));
  }
  return Rcpp::List::create(Rcpp::Named("ids") = ids, Rcpp::Named("count") = count,
                            Rcpp::Named("trees") = static_cast<double>(table.trees_counted()));
}

SEXP rcpp_consensusClades(SEXP trees, SEXP codes, SEXP rooted, SEXP share, SEXP collide) {
  const bool colliding = flag_of(collide, "collide");
  // Written as a negated range test so that NaN and NA, which fail every comparison, are refused
  // too.
  if (TYPEOF(share) != REALSXP || XLENGTH(share) != 1 || !(REAL(share)[0] >= 0.5 && REAL(share)[0] <= 1)) {
    Rcpp::stop("`p` must be a number from 0.5 to 1");
  }
  const double p = REAL(share)[0];
  const bool is_rooted = flag_of(rooted, "rooted");
  SampleTrees sample(trees, codes);
  InterruptCountdown work;
  CladeTable table(sample.tip_count(), is_rooted, keys_of(colliding));
  count_sample(table, sample, work);
  // As ape::consensus(): at 0.5, more than half of the trees.
  const double counted = table.trees_counted();
  // With 10 trees, p = 0.5 needs 6 and p = 0.75 needs 8 (7.5 rounded up). Two clades that are each
  // in more than half of the trees meet in at least one tree, so they cannot conflict; the nesting
  // below relies on that. The lower bound of 1 matters only when no tree was counted.
  const double least = std::max(1.0, p == 0.5 ? std::floor(counted / 2) + 1 : std::ceil(p * counted));
  const std::uint32_t tips = table.tip_count();
  // The clades kept, largest first: each smaller one lies inside or beside
  // every larger one, so its parent is the last kept clade that took its
  // tips; the root holds them all first.
  std::vector<std::uint32_t> kept;
  for (std::uint32_t entry = tips; entry < table.entry_count(); ++entry) {
    // A clade of all tips is left out because the root is made separately, as node `tips`.
    if (table.count(entry) >= least && listed(table, entry) && table.size(entry) < tips) kept.push_back(entry);
  }
  std::stable_sort(kept.begin(), kept.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return table.size(a) > table.size(b); });
  const std::uint32_t nodes = tips + 1 + static_cast<std::uint32_t>(kept.size());
  // Nodes: the tips 0 to n - 1, the root n, the kept clades n + 1 on.
  std::vector<std::uint32_t> parent(nodes, CladeTable::none);
  // The smallest kept clade so far around each tip, at first the root. With 4 tips and kept clades
  // {0,1,2} (node 5) and {0,1} (node 6), node 5 gets parent 4 and node 6 gets parent 5; at the end
  // tips 0 and 1 hang on 6, tip 2 on 5 and tip 3 on 4.
  std::vector<std::uint32_t> holder(tips, tips);
  for (std::size_t place = 0; place < kept.size(); ++place) {
    const std::uint32_t node = tips + 1 + static_cast<std::uint32_t>(place);
    bool first = true;
    table.for_each_tip(kept[place], [&](std::uint32_t code) {
      // All tips of the clade have the same holder at this point, so the first one is enough; it
      // must be read before the line below overwrites it.
      if (first) parent[node] = holder[code];
      first = false;
      holder[code] = node;
    });
    work.add(table.size(kept[place]));
  }
  for (std::uint32_t code = 0; code < tips; ++code) parent[code] = holder[code];
  // Children listed by parent, then the pre-order from the root.
  std::vector<std::uint32_t> first_child(nodes + 1, 0), children(nodes - 1);
  // A counting sort: the children of a node end up at first_child[node] up to, not including,
  // first_child[node + 1]. In the example above, `children` becomes 3, 5, 2, 6, 0, 1. The root is
  // skipped throughout, as its parent stays `none`, which is no index.
  for (std::uint32_t node = 0; node < nodes; ++node) {
    if (node != tips) ++first_child[parent[node] + 1];
  }
  for (std::uint32_t node = 0; node < nodes; ++node) first_child[node + 1] += first_child[node];
  // A second set of positions to advance while filling, since the walk below still needs
  // first_child unchanged.
  std::vector<std::uint32_t> filled(first_child.begin(), first_child.end() - 1);
  for (std::uint32_t node = 0; node < nodes; ++node) {
    if (node != tips) children[filled[parent[node]]++] = node;
  }
  Rcpp::IntegerMatrix edge(Rcpp::no_init(static_cast<int>(nodes - 1), 2));
  Rcpp::IntegerVector count = new_id_vector(nodes - tips);
  std::vector<int> id(nodes, 0);
  // Tips keep their codes plus 1, the root is n + 1, and the kept clades are numbered on from
  // there as the walk meets them, not in order of size.
  int next_inner = static_cast<int>(tips) + 1;
  id[tips] = next_inner++;
  count[0] = static_cast<int>(table.trees_counted());
  std::vector<std::uint32_t> stack{tips};
  int row = 0;
  while (!stack.empty()) {
    const std::uint32_t node = stack.back();
    stack.pop_back();
    // Pushed last to first, so that the first child is popped next and its whole subtree is
    // written before its sibling.
    for (std::uint32_t at = first_child[node + 1]; at-- > first_child[node];) stack.push_back(children[at]);
    if (node == tips) continue;
    if (node < tips) {
      id[node] = static_cast<int>(node) + 1;
    } else {
      id[node] = next_inner++;
      // Two different orders meet here: `count` is placed by the new id, with the root at 0, while
      // `kept` is read by the clade's place in the sort by size.
      count[id[node] - static_cast<int>(tips) - 1] = static_cast<int>(table.count(kept[node - tips - 1]));
    }
    // The parent already has its id, because a node is pushed only when its parent is popped.
    edge(row, 0) = id[parent[node]];
    edge(row, 1) = id[node];
    ++row;
  }
  return Rcpp::List::create(Rcpp::Named("edge") = edge, Rcpp::Named("count") = count,
                            Rcpp::Named("trees") = counted);
}

SEXP rcpp_treeDistances(SEXP trees, SEXP codes, SEXP rows, SEXP rooted, SEXP normalize, SEXP collide) {
  const bool colliding = flag_of(collide, "collide");
  const bool normalized = flag_of(normalize, "normalize");
  const bool is_rooted = flag_of(rooted, "rooted");
  // NA is refused here as well, being stored as a negative integer.
  if (TYPEOF(rows) != INTSXP || XLENGTH(rows) != 1 || INTEGER(rows)[0] < 0) Rcpp::stop("`rows` must be a count");
  const std::uint32_t row_trees = static_cast<std::uint32_t>(INTEGER(rows)[0]);
  // Unlike the other summaries, this one takes lists only: the handle of a file sample is refused
  // here.
  check_sample(trees, codes);
  InterruptCountdown work;
  CladeTable table(tip_count_of(codes), is_rooted, keys_of(colliding));
  TreePreorder preorder;
  TreeClades clades;
  const std::uint32_t tree_count = static_cast<std::uint32_t>(XLENGTH(trees));
  if (row_trees > tree_count) Rcpp::stop("`rows` must be at most the number of trees");
  for (std::uint32_t tree = 0; tree < tree_count; ++tree) {
    const std::vector<std::uint32_t>& entries = table.enter(
        preorder.read(VECTOR_ELT(trees, tree), VECTOR_ELT(codes, tree), table.tip_count(), tree, work), true, work);
    std::vector<std::uint32_t> kept;
    for (const std::uint32_t entry : entries) {
      // `none` is tested first, as it is no entry to look up. Single tips, a clade of all tips
      // and, unrooted, splits with a single tip on one side are dropped too and do not enter the
      // distances.
      if (entry != CladeTable::none && listed(table, entry) && table.size(entry) < table.tip_count()) {
        kept.push_back(entry);
      }
    }
    clades.add(std::move(kept));
  }
  // Zero rows asks for each pair of trees once, and so does a row count equal to the number of
  // trees, which would leave no trees to compare with. Otherwise the first `rows` trees are
  // compared with the rest: 5 trees give 10 pairs, or 2 * 3 = 6 with `rows` 2.
  const bool all_pairs = row_trees == 0 || row_trees == tree_count;
  // Counted in doubles, since the product of two tree counts can exceed 32 bits. A single tree
  // gives 0 pairs and an empty answer.
  const double pairs = all_pairs ? static_cast<double>(tree_count) * (tree_count - 1) / 2
                                 : static_cast<double>(row_trees) * (tree_count - row_trees);
  // Made through allocate_vector and not yet written; clade_distances fills it in place.
  Rcpp::NumericVector distances(allocate_vector(REALSXP, static_cast<R_xlen_t>(pairs)));
  clade_distances(table, clades, all_pairs ? 0 : row_trees, normalized, distances.begin(), work);
  return distances;
}

}  // namespace dendrokit
