#ifndef DENDROKIT_SAMPLE_ROOT_DISTANCES_H
#define DENDROKIT_SAMPLE_ROOT_DISTANCES_H

// The root distance of each rank of a sampled tree, as the dating summaries
// (clade_age_routines.h) read them: from a list's R edge matrix and lengths,
// or from the edge rows of a tree read from a file.
#include <Rcpp.h>

#include "core/index/tree_index.h"
#include "core/summaries/clade_table.h"
#include "core/summaries/file_sample.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dendrokit {

// Each rank's parent is the last rank still open above it. The buffers are
// kept from tree to tree; each call's distances stand until the next call.
class RootDistances {
public:
  // By the child id and length of each of `rows` edge rows.
  const std::vector<double>& of(const TreeIndex& index, const PreorderTips& tree, const int* children,
                                const double* lengths, std::size_t rows);
  // By a tree's R edge matrix (refused unless an integer matrix of two
  // columns or more) and lengths (refused unless a double per row);
  // `number` (from 0) names the tree in the messages.
  const std::vector<double>& of(const TreeIndex& index, const PreorderTips& tree, SEXP edge, SEXP lengths,
                                R_xlen_t number);
  // By the edge rows of a tree read from a file, refused (a sample refusal)
  // when it has no lengths.
  const std::vector<double>& of(const SampledTree& tree, std::size_t number);

private:
  std::vector<double> above;
  std::vector<std::uint32_t> open;
  std::vector<double> distances;
};

}  // namespace dendrokit

#endif
