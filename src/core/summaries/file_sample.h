#ifndef DENDROKIT_FILE_SAMPLE_H
#define DENDROKIT_FILE_SAMPLE_H

// A sample of trees read from files tree by tree, for the summaries: each
// kept tree is parsed, indexed and handed on, then let go, so that memory
// holds one tree (and a window of the file) at a time, not the sample.
// Tips are coded by label, the first kept tree's labels giving the codes 0
// to n - 1, so that a clade is one clade whichever file, run or numbering
// it comes from. Without R.
#include "core/index/tree_index.h"
#include "core/summaries/clade_table.h"
#include "core/common/interrupts.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dendrokit {

// One tree of a sample as the summaries read it: its index, its pre-order
// with its tips' codes, and, for a tree read from a file, the child id and
// length of each edge row (lengths null for a tree without them).
struct SampledTree {
  const TreeIndex* index;
  PreorderTips preorder;
  const int* children;
  const double* lengths;
  std::size_t rows;
};

class FileSample {
public:
  // The plain files at `paths`, each read from its own burn-in: `skip`
  // trees, or with 0 < skip < 1 that fraction of the file's trees (rounded
  // down, counted by a scan of the file first), then every `thin`-th tree.
  // Reads the first kept tree for its labels (alone, numbered as
  // read_tree() numbers it). Refuses a file that cannot be
  // read or is no tree text, and a sample whose burn-in leaves no tree
  // (Refusals).
  FileSample(std::vector<std::string> paths, double skip, std::size_t thin);

  std::uint32_t tip_count() const { return static_cast<std::uint32_t>(labels.size()); }
  // The first kept tree's tip labels, in the order they appear, by which
  // tips are coded.
  const std::vector<std::string>& tip_labels() const { return labels; }
  // The trees kept from each file by the last pass.
  const std::vector<std::size_t>& kept_per_file() const { return kept; }
  // For each file, the warning of a Nexus text that the last pass found
  // unfinished (see read_nexus_trees), or empty.
  const std::vector<std::string>& unfinished_per_file() const { return unfinished; }
  // The burn-in of each file, in trees.
  const std::vector<std::size_t>& skipped_per_file() const { return skipped; }
  std::size_t thinning() const { return thin; }

  // Reads every file, calling `visit` with each kept tree in order (its
  // number from 0 across the files). A tree whose tip labels differ from the
  // first tree's is refused (stop_sample_refused, naming them).
  void for_each_tree(const std::function<void(std::size_t number, const SampledTree& tree)>& visit,
                     InterruptCountdown& work);

private:
  void read_file(std::size_t file, const std::function<void(std::size_t, const SampledTree&)>& visit,
                 InterruptCountdown& work);
  std::vector<std::string> paths;
  std::vector<std::size_t> skipped;
  std::vector<std::size_t> kept;
  std::vector<std::string> unfinished;
  std::size_t thin;
  std::vector<std::string> labels;
  std::size_t trees_read = 0;
};

}  // namespace dendrokit

#endif
