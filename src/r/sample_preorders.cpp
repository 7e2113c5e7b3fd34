/*
 * Turns R's arguments for a sample of trees into what the clade table reads: the range end of each
 * pre-order rank and the tip codes at the leaf ranks. SampleTrees hides whether the sample is a
 * list of handles or an open file sample and hands the trees one by one to a visitor. For a list,
 * it reads them through one TreePreorder whose buffer of codes is reused, so a visitor has to
 * finish with a tree's codes before the next tree is read. A failed check ends the call with an R
 * error.
 */
#include "r/sample_preorders.h"

#include "r/tree_handle.h"

namespace dendrokit {

bool flag_of(SEXP value, const char* name) {
  // NA needs its own test: it is stored as a nonzero integer, so the conversion below would read
  // it as TRUE.
  if (TYPEOF(value) != LGLSXP || XLENGTH(value) != 1 || LOGICAL(value)[0] == NA_LOGICAL) {
    Rcpp::stop("`%s` must be TRUE or FALSE", name);
  }
  return LOGICAL(value)[0] != 0;
}

PreorderTips TreePreorder::read(SEXP handle_value, SEXP code_vector, std::uint32_t tips, R_xlen_t tree,
                                InterruptCountdown& work) {
  const TreeHandle handle(handle_value);
  const TreeIndex& index = open_index(handle);
  read_index = &index;
  if (!index.is_tree) Rcpp::stop("tree %d is not indexed as a tree", static_cast<int>(tree + 1));
  if (TYPEOF(code_vector) != INTSXP) Rcpp::stop("the codes of tree %d are not integers", static_cast<int>(tree + 1));
  const TreeOrder& order = index.order;
  const std::uint32_t ranks = static_cast<std::uint32_t>(order.rank_count());
  const R_xlen_t code_count = XLENGTH(code_vector);
  if (code_count != static_cast<R_xlen_t>(tips)) {
    Rcpp::stop("tree %d has %d tip codes for %d tips", static_cast<int>(tree + 1), static_cast<int>(code_count),
               static_cast<int>(tips));
  }
  const int* code_of_id = INTEGER(code_vector);
  const std::uint32_t* const ends = order.range_ends();
  // Resizing does not clear: inner ranks may keep values from an earlier tree, so only the codes
  // at leaf ranks mean anything.
  codes.resize(ranks);
  held.assign(tips, 0);
  std::uint32_t leaves = 0;
  for (std::uint32_t rank = 0; rank < ranks; ++rank) {
    if (ends[rank] != rank + 1) continue;
    const int id = index.slots.id_of(order.slot_at(rank));
    // An id outside the codes becomes code 0 and is refused by the next test, as is an NA code,
    // which is negative. With codes 2, 3, 1, leaf 1 is stored as 1: its code 2 counted from 0.
    const int code = id >= 1 && id <= code_count ? code_of_id[id - 1] : 0;
    if (code < 1 || code > code_count || held[code - 1]) {
      Rcpp::stop("the leaf %d of tree %d is not one of its tips 1 to %d", id, static_cast<int>(tree + 1),
                 static_cast<int>(code_count));
    }
    held[code - 1] = 1;
    codes[rank] = static_cast<std::uint32_t>(code - 1);
    ++leaves;
  }
  // No code was taken twice, so a smaller count here means that some tip has no leaf in the tree.
  if (leaves != tips) {
    Rcpp::stop("tree %d has %d leaves for %d tip labels", static_cast<int>(tree + 1), static_cast<int>(leaves),
               static_cast<int>(tips));
  }
  work.add(ranks);
  return PreorderTips{ends, codes.data(), ranks};
}

PreorderTips TreePreorder::read_ranges(SEXP handle_value, R_xlen_t tree) {
  const TreeIndex& index = open_index(TreeHandle(handle_value));
  read_index = &index;
  if (!index.is_tree) Rcpp::stop("tree %d is not indexed as a tree", static_cast<int>(tree + 1));
  return PreorderTips{index.order.range_ends(), nullptr, static_cast<std::uint32_t>(index.order.rank_count())};
}

SEXP field_of(SEXP object, const char* name) {
  if (TYPEOF(object) == ENVSXP) {
    const SEXP symbol = Rf_install(name);
    // Existence is asked first, since R_BindingIsActive raises an R error for a name without a
    // binding.
    if (!R_existsVarInFrame(object, symbol) || R_BindingIsActive(symbol, object)) return R_NilValue;
    const SEXP value = Rf_findVarInFrame(object, symbol);
    return TYPEOF(value) == PROMSXP ? R_NilValue : value;
  }
  if (TYPEOF(object) != VECSXP) return R_NilValue;
  const SEXP names = Rf_getAttrib(object, R_NamesSymbol);
  if (TYPEOF(names) != STRSXP) return R_NilValue;
  for (R_xlen_t at = 0; at < XLENGTH(names) && at < XLENGTH(object); ++at) {
    if (std::strcmp(CHAR(STRING_ELT(names, at)), name) == 0) return VECTOR_ELT(object, at);
  }
  return R_NilValue;
}

void check_sample(SEXP trees, SEXP codes) {
  if (TYPEOF(trees) != VECSXP || TYPEOF(codes) != VECSXP) Rcpp::stop("trees and codes must be lists");
  if (XLENGTH(trees) != XLENGTH(codes)) Rcpp::stop("trees and codes must be as many");
  // tip_count_of reads the first element, so an empty list must not get past this point.
  if (XLENGTH(trees) == 0) Rcpp::stop("there are no trees");
}

std::uint32_t tip_count_of(SEXP codes) {
  const SEXP first = VECTOR_ELT(codes, 0);
  if (TYPEOF(first) != INTSXP) Rcpp::stop("the codes of tree 1 are not integers");
  return static_cast<std::uint32_t>(XLENGTH(first));
}

// The tag of a file sample's external pointer, which tells it from a tree
// handle.
SEXP file_sample_tag() {
  // R keeps one symbol per name and never frees it, so comparing pointers is enough to compare
  // tags.
  static SEXP tag = Rf_install("dendrokit_file_sample");
  return tag;
}

FileSample& file_sample_of(SEXP handle) {
  if (TYPEOF(handle) != EXTPTRSXP || R_ExternalPtrTag(handle) != file_sample_tag() ||
      R_ExternalPtrAddr(handle) == nullptr) {
    Rcpp::stop("the file sample is not an open sample of tree files");
  }
  return *static_cast<FileSample*>(R_ExternalPtrAddr(handle));
}

SampleTrees::SampleTrees(SEXP trees, SEXP codes) : trees(trees), codes(codes) {
  if (TYPEOF(trees) == EXTPTRSXP) {
    files = &file_sample_of(trees);
    return;
  }
  check_sample(trees, codes);
  // Called only for its check that the first codes are integers; its result is dropped.
  tip_count_of(codes);
}

std::uint32_t SampleTrees::tip_count() const { return files != nullptr ? files->tip_count() : tip_count_of(codes); }

void SampleTrees::for_each(const std::function<void(std::size_t, const SampledTree&)>& visit,
                           InterruptCountdown& work, bool tip_codes) {
  if (files != nullptr) {
    files->for_each_tree(visit, work);
    return;
  }
  TreePreorder preorder;
  const std::uint32_t tips = tip_count();
  for (R_xlen_t tree = 0; tree < XLENGTH(trees); ++tree) {
    const PreorderTips read = tip_codes
                                  ? preorder.read(VECTOR_ELT(trees, tree), VECTOR_ELT(codes, tree), tips, tree, work)
                                  : preorder.read_ranges(VECTOR_ELT(trees, tree), tree);
    visit(static_cast<std::size_t>(tree), SampledTree{&preorder.index(), read, nullptr, nullptr, 0});
  }
}

void count_sample(CladeTable& table, SampleTrees& sample, InterruptCountdown& work) {
  sample.for_each([&](std::size_t, const SampledTree& tree) { table.enter(tree.preorder, true, work); }, work);
}

CladeKeys keys_of(bool collide) { return collide ? CladeKeys::colliding : CladeKeys::random; }

bool listed(const CladeTable& table, std::uint32_t entry) {
  const std::uint32_t size = table.size(entry);
  // Written as a sum because tip_count() - 2 would wrap around below two tips. Unrooted with 5
  // tips, size 3 is listed (3 + 2 <= 5) and size 4 is not, its other side being a single tip.
  return size >= 2 && (table.is_rooted() || size + 2 <= table.tip_count());
}

}  // namespace dendrokit
