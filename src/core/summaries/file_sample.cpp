/*
 * Reads a sample of trees from several text files, one tree in memory at a time, and hands each to
 * a visitor with its tips coded by label. Construction fixes the burn-in of each file and takes
 * the labels of the first kept tree, whose order gives the codes. A pass then reads the files in
 * turn, and for each kept tree checks its labels against those codes, builds its index and fills
 * the pre-order arrays that the visitor sees. Passes may be repeated, each replacing the per-file
 * counts and warnings of the last.
 */
#include "core/summaries/file_sample.h"

#include "core/common/refusals.h"
#include "core/index/tree_build.h"
#include "core/text/mapped_text.h"
#include "core/text/tree_text_reader.h"

#include <boost/unordered/unordered_flat_map.hpp>

#include <cmath>
#include <string_view>

namespace dendrokit {

namespace {

// The labels a tree lacks, has beyond the first tree's, and has twice, as
// a message naming a few of each.
std::string tip_fault(std::size_t number, const std::string& path, const std::vector<std::string>& missing,
                      const std::vector<std::string>& extra, const std::vector<std::string>& twice) {
  // Names at most five labels in quotes: seven labels give five and then "and 2 more".
  const auto shown = [](const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t at = 0; at < names.size() && at < 5; ++at) text += (at > 0 ? ", \"" : "\"") + names[at] + "\"";
    if (names.size() > 5) text += " and " + std::to_string(names.size() - 5) + " more";
    return text;
  };
  std::string message = "the tips of tree " + std::to_string(number + 1) + " (in \"" + path +
                        "\") differ from those of tree 1:";
  std::string separator = " ";
  if (!missing.empty()) message += separator + "it lacks " + shown(missing), separator = "; ";
  if (!extra.empty()) message += separator + "it has " + shown(extra) + ", which tree 1 lacks", separator = "; ";
  if (!twice.empty()) message += separator + "it has " + shown(twice) + " more than once";
  return message;
}

// A tree of one node is that tip, labelled by the label the reader gives
// its root, as read_tree() makes it.
void as_tip_of_its_own(ParsedTree& tree) {
  // Without edges or tip labels the checks of tips would count no tip, so the root's label becomes
  // the only one.
  if (tree.parents.empty() && tree.tip_labels.empty()) tree.tip_labels.assign(1, tree.node_labels[0]);
}

}  // namespace

FileSample::FileSample(std::vector<std::string> paths, double skip, std::size_t thin)
    : paths(std::move(paths)), thin(thin) {
  // The member, not the parameter, which has been moved from.
  for (const std::string& path : this->paths) {
    std::size_t burn_in = static_cast<std::size_t>(skip);
    if (skip > 0 && skip < 1) {
      MappedText text(path);
      TreeSelection count = TreeSelection::none();
      count.reached = [&](const char* at) { text.release_before(at); };
      ReadTrees ignored;
      read_tree_text(text.data(), text.size(), false, count, ignored);
      // Rounded down: a skip of 0.25 over 10 trees drops 2.
      burn_in = static_cast<std::size_t>(std::floor(skip * static_cast<double>(count.trees_seen())));
    }
    skipped.push_back(burn_in);
  }
  kept.assign(this->paths.size(), 0);
  unfinished.assign(this->paths.size(), std::string());
  // The first kept tree read alone, numbered as read_tree() numbers it, so
  // that its tips come in the order a list of the read trees gives them.
  for (std::size_t file = 0; file < this->paths.size() && labels.empty(); ++file) {
    MappedText text(this->paths[file]);
    // With a step of SIZE_MAX no second tree is kept after the first.
    TreeSelection first_only(skipped[file], SIZE_MAX);
    first_only.reached = [&](const char* at) { text.release_before(at); };
    ReadTrees read;
    read_tree_text(text.data(), text.size(), false, first_only, read);
    // A file whose burn-in takes all its trees gives no labels, so the next file is tried.
    if (read.trees.empty()) continue;
    as_tip_of_its_own(read.trees[0]);
    // Copied into strings of their own, since `labels` outlives both `text` and `read`.
    for (const TextSpan& label : read.trees[0].tip_labels) labels.emplace_back(label.view());
  }
  if (labels.empty()) stop_sample_refused("`skip` leaves no tree in the files");
}

void FileSample::for_each_tree(const std::function<void(std::size_t, const SampledTree&)>& visit,
                               InterruptCountdown& work) {
  // Numbers start again at 0, so each pass gives a tree the same number.
  trees_read = 0;
  for (std::size_t file = 0; file < paths.size(); ++file) read_file(file, visit, work);
}

void FileSample::read_file(std::size_t file, const std::function<void(std::size_t, const SampledTree&)>& visit,
                           InterruptCountdown& work) {
  MappedText text(paths[file]);
  TreeSelection selection(skipped[file], thin);
  selection.reached = [&](const char* at) { text.release_before(at); };
  boost::unordered_flat_map<std::string_view, std::uint32_t> code_of_label;
  // The keys are views into `labels`, which must not change during the pass. A label the first
  // tree has twice keeps its first code, and the check below then refuses that tree.
  for (std::uint32_t code = 0; code < labels.size(); ++code) code_of_label.emplace(labels[code], code);
  std::vector<int> parents, children, code_of_id;
  std::vector<std::uint32_t> ends, codes;
  std::vector<bool> held;
  std::size_t kept_here = 0;
  const TreeSink sink = [&](ParsedTree& tree) {
    as_tip_of_its_own(tree);
    const std::uint32_t tips = static_cast<std::uint32_t>(tree.tip_count());
    // Each tip's code by its label, and the labels that are not the sample's.
    code_of_id.assign(tips + 1, -1);
    held.assign(labels.size(), false);
    std::vector<std::string> extra, twice, missing;
    for (std::uint32_t tip = 0; tip < tips; ++tip) {
      const auto found = code_of_label.find(tree.tip_labels[tip].view());
      if (found == code_of_label.end()) {
        extra.emplace_back(tree.tip_labels[tip].view());
      } else if (held[found->second]) {
        twice.emplace_back(tree.tip_labels[tip].view());
      } else {
        held[found->second] = true;
        // Tip ids count from 1, codes from 0.
        code_of_id[tip + 1] = static_cast<int>(found->second);
      }
    }
    // With no foreign or repeated label, equal numbers of tips mean that every label is held, so
    // the missing ones are sought only on a mismatch.
    if (!extra.empty() || !twice.empty() || tips != labels.size()) {
      for (std::uint32_t code = 0; code < labels.size(); ++code) {
        if (!held[code]) missing.push_back(labels[code]);
      }
      if (!extra.empty() || !twice.empty() || !missing.empty()) {
        stop_sample_refused(tip_fault(trees_read, paths[file], missing, extra, twice));
      }
    }
    const std::size_t rows = tree.parents.size();
    parents.resize(rows);
    children.resize(rows);
    for (std::size_t row = 0; row < rows; ++row) {
      parents[row] = tree.id_of(tree.parents[row]);
      children[row] = tree.id_of(tree.children[row]);
    }
    // The root is n + 1, or the one tip of a tree of one node.
    const int root = rows == 0 ? 1 : static_cast<int>(tips) + 1;
    const std::unique_ptr<TreeIndex> index = build_parent_first_tree_index(parents.data(), children.data(), rows, root, work);
    const TreeOrder& order = index->order;
    const std::uint32_t ranks = static_cast<std::uint32_t>(order.rank_count());
    ends.resize(ranks);
    codes.resize(ranks);
    for (std::uint32_t rank = 0; rank < ranks; ++rank) {
      ends[rank] = order.end_at(rank);
      // A range of one rank is a tip. For ((A,B),C) the ends are 5, 4, 3, 4, 5, so ranks 2, 3 and
      // 4 are tips. The 0 of other ranks is also a real code, so readers must tell tips by their
      // ends.
      codes[rank] = ends[rank] == rank + 1 ? static_cast<std::uint32_t>(code_of_id[index->slots.id_of(order.slot_at(rank))])
                                           : 0;
    }
    // Only pointers into the index and buffers of this call: the next tree overwrites them, so a
    // visitor must copy what it keeps.
    const SampledTree sampled{index.get(), PreorderTips{ends.data(), codes.data(), ranks}, children.data(),
                              tree.any_length ? tree.lengths.data() : nullptr, rows};
    visit(trees_read, sampled);
    ++trees_read;
    ++kept_here;
  };
  ReadTrees read;
  read_tree_text(text.data(), text.size(), false, selection, sink, read);
  kept[file] = kept_here;
  unfinished[file] = read.unfinished;
}

}  // namespace dendrokit
