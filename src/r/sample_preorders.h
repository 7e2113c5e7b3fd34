#ifndef DENDROKIT_SAMPLE_PREORDERS_H
#define DENDROKIT_SAMPLE_PREORDERS_H

// What the routines over a sample of trees share: their checks of R's
// arguments, and each tree's pre-order with its tips' codes, as the clade
// table reads it (clade_table.h), from the tree's index.
#include <Rcpp.h>

#include "core/summaries/clade_table.h"
#include "core/summaries/file_sample.h"
#include "core/common/interrupts.h"
#include "core/index/tree_index.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace dendrokit {

// TRUE or FALSE, refused otherwise with the argument's `name`.
bool flag_of(SEXP value, const char* name);

// The field `name` of a tree index (an environment) or of a list; NULL when
// absent, an active binding or a promise (reading either could run R code
// and raise an R error among C++ objects).
SEXP field_of(SEXP object, const char* name);

// `trees` (handles) and `codes` (integer vectors), lists as long as each
// other, not empty.
void check_sample(SEXP trees, SEXP codes);

// The sample's number of tips: the length of the first tree's codes.
std::uint32_t tip_count_of(SEXP codes);

CladeKeys keys_of(bool collide);

// Whether the summaries list an entry: a clade of two tips or more; unrooted,
// a side of a split whose other side has two tips or more too.
bool listed(const CladeTable& table, std::uint32_t entry);

// A tree's pre-order as the clade table reads it, from its index and codes.
class TreePreorder {
public:
  // Refuses a handle that is no live index of a tree, and codes that are not
  // `tips` integers giving each leaf (ids 1 to `tips`) a code once; `tree`
  // (from 0) names the tree in the messages.
  PreorderTips read(SEXP handle_value, SEXP code_vector, std::uint32_t tips, R_xlen_t tree, InterruptCountdown& work);
  // The range ends alone of a tree read before (its tip codes null), for a
  // second pass: refuses a handle that is no live index of a tree.
  PreorderTips read_ranges(SEXP handle_value, R_xlen_t tree);
  // The index of the tree read last, alive as long as its handle; the
  // pre-order's range ends are the index's own.
  const TreeIndex& index() const { return *read_index; }

private:
  const TreeIndex* read_index = nullptr;
  std::vector<std::uint32_t> codes;
  // Whether each tip code has been given to a leaf yet (bytes: a vector of
  // bools costs a shift and a mask per look-up).
  std::vector<unsigned char> held;
};

// The trees of a summary: a list of handles `trees` with their `codes`
// (checked by check_sample), or the handle of a file sample
// (rcpp_openTreeFiles), whose trees are read tree by tree at each pass.
class SampleTrees {
public:
  SampleTrees(SEXP trees, SEXP codes);
  std::uint32_t tip_count() const;
  // Calls `visit` with each tree in order, its number from 0; a tree of a
  // list has no rows or lengths in the SampledTree (its R edge matrix has
  // them). Without `tip_codes`, for a pass after the first, a tree of a list
  // comes with its range ends alone (TreePreorder::read_ranges: its codes
  // null, not checked again); a file's trees come whole at each pass.
  void for_each(const std::function<void(std::size_t number, const SampledTree& tree)>& visit,
                InterruptCountdown& work, bool tip_codes = true);

private:
  SEXP trees;
  SEXP codes;
  FileSample* files = nullptr;
};

// The file sample of a handle that rcpp_openTreeFiles made, refused
// otherwise.
FileSample& file_sample_of(SEXP handle);

// Every tree of the sample entered and counted into `table`.
void count_sample(CladeTable& table, SampleTrees& sample, InterruptCountdown& work);

}  // namespace dendrokit

#endif
