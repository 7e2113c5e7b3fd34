// libFuzzer target for the tree-text library (core/text/, no R): every input
// is either refused with a place in the text, or read into trees that the
// writer writes and the reader reads back to the same trees: edges, labels,
// lengths bit for bit (R's NA as NA; a NaN the writer leaves out as no
// length), the root's length. Tips are compared in the order they appear:
// Newick text numbers them so, where a Nexus TRANSLATE table may number
// them by the table. Comments are not written, so only this is asked of
// them: reading with comments kept gives the same trees as reading
// without. The written text reads back to itself. A refusal that more text
// cannot mend (not text_ended) stands: the text with more after it is
// refused at the same place, which read_tree() relies on to refuse a stream
// by its first bytes.
// A broken property aborts, which libFuzzer reports with the input.
#include "core/edges/edge_list_walk.h"
#include "core/text/missing_lengths.h"
#include "core/text/newick_writer.h"
#include "core/common/refusals.h"
#include "core/text/tree_text_reader.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

using namespace dendrokit;

namespace {

[[noreturn]] void broken(const char* property, const std::string& text) {
  std::fprintf(stderr, "property broken: %s\ntext written: %s\n", property, text.c_str());
  std::abort();
}

// A tree as ape's ids and R would hold it: what a write and a read keep.
struct TreeValue {
  std::vector<int> parents;
  std::vector<int> children;
  std::vector<std::string> tip_labels;
  std::vector<std::string> node_labels;
  // One per row; empty when the tree has none or all are absent.
  std::vector<double> lengths;
  bool has_root_length = false;
  double root_length = 0;
};

// NaN that is not R's NA is a length the writer leaves out.
bool is_absent(double length) { return std::isnan(length) && !is_r_missing_length(length); }

bool same_length(double a, double b) {
  if (is_absent(a) || is_absent(b)) return is_absent(a) && is_absent(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TreeValue value_of(const ParsedTree& tree) {
  TreeValue value;
  // Tips renumbered in the order of their rows, which is the order of the
  // text; inner nodes keep their ids.
  std::vector<int> tip_in_order(tree.tip_labels.size() + 1, 0);
  int tips_seen = 0;
  for (std::size_t row = 0; row < tree.parents.size(); ++row) {
    value.parents.push_back(tree.id_of(tree.parents[row]));
    const ReadNode child = tree.children[row];
    if (child > 0) {
      tip_in_order[static_cast<std::size_t>(child)] = ++tips_seen;
      value.tip_labels.emplace_back(tree.tip_labels[static_cast<std::size_t>(child) - 1].view());
    }
    value.children.push_back(child > 0 ? tip_in_order[static_cast<std::size_t>(child)] : tree.id_of(child));
  }
  for (const TextSpan& label : tree.node_labels) value.node_labels.emplace_back(label.view());
  bool any_present = false;
  for (const double length : tree.lengths) any_present = any_present || !is_absent(length);
  if (any_present) value.lengths = tree.lengths;
  value.has_root_length = tree.has_root_length && !is_absent(tree.root_length);
  value.root_length = tree.root_length;
  return value;
}

bool same_tree(const TreeValue& a, const TreeValue& b) {
  if (a.parents != b.parents || a.children != b.children || a.tip_labels != b.tip_labels ||
      a.node_labels != b.node_labels || a.lengths.size() != b.lengths.size() ||
      a.has_root_length != b.has_root_length) {
    return false;
  }
  for (std::size_t row = 0; row < a.lengths.size(); ++row) {
    if (!same_length(a.lengths[row], b.lengths[row])) return false;
  }
  return !a.has_root_length || same_length(a.root_length, b.root_length);
}

class ValueSource : public NewickSource {
public:
  explicit ValueSource(const TreeValue& value) : value(value) {
    children = value.children.data();
    lengths = value.lengths.empty() ? nullptr : value.lengths.data();
  }
  std::string_view label(int id) const override {
    const std::size_t tips = value.tip_labels.size();
    if (id >= 1 && static_cast<std::size_t>(id) <= tips) return value.tip_labels[static_cast<std::size_t>(id) - 1];
    const std::size_t node = static_cast<std::size_t>(id) - tips - 1;
    return node < value.node_labels.size() ? std::string_view(value.node_labels[node]) : std::string_view();
  }

private:
  const TreeValue& value;
};

std::string written(const TreeValue& value) {
  InterruptCountdown work;
  const EdgeListTree tree(value.parents.data(), value.children.data(), value.parents.size(), work);
  const ValueSource source(value);
  std::string text;
  const int root = static_cast<int>(value.tip_labels.size()) + 1;
  const double root_length = value.has_root_length ? value.root_length : absent_length;
  if (write_newick(tree, source, root, root_length, text, work) == EdgeListTree::overrun) {
    broken("a tree read is written without overrun", text);
  }
  return text;
}

// The trees of `text`, or false for a refusal, which must have a place;
// `lasting` is then the place of a refusal that more text cannot mend, and
// unknown for one of a text that stops too early.
bool read(const std::string_view text, bool keep_comments, std::vector<TreeValue>& values,
          TextPosition* lasting = nullptr) {
  ReadTrees result;
  try {
    TreeSelection every_tree;
    read_tree_text(text.data(), text.size(), keep_comments, every_tree, result);
  } catch (const Refusal& refusal) {
    if (!refusal.position.known) broken("a refusal of a text has a place", std::string(text));
    if (lasting != nullptr && !refusal.text_ended) *lasting = refusal.position;
    return false;
  }
  for (const ParsedTree& tree : result.trees) values.push_back(value_of(tree));
  if (!keep_comments) {
    for (const ParsedTree& tree : result.trees) {
      if (!tree.comments.empty()) broken("comments are kept only when asked for", std::string(text));
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<TreeValue> trees;
  TextPosition lasting;
  if (!read(text, false, trees, &lasting)) {
    if (!lasting.known) return 0;
    // More text of the same kinds of bytes (the text again), and ends that
    // would close a tree, a length, a comment or a quote left open.
    const std::string more[] = {std::string(text), ";", "1;", "];", "';", ");"};
    for (const std::string& end : more) {
      const std::string longer = std::string(text) + end;
      TextPosition again;
      if (read(longer, false, trees, &again) || !again.known || again.byte != lasting.byte) {
        broken("a refusal that more text cannot mend stands with more text", longer);
      }
    }
    return 0;
  }
  std::vector<TreeValue> with_comments;
  if (!read(text, true, with_comments) || with_comments.size() != trees.size()) {
    broken("keeping comments reads the same trees", std::string(text));
  }
  for (std::size_t position = 0; position < trees.size(); ++position) {
    if (!same_tree(trees[position], with_comments[position])) {
      broken("keeping comments reads the same trees", std::string(text));
    }
    const std::string newick = written(trees[position]);
    std::vector<TreeValue> again;
    if (!read(newick, false, again)) broken("a written tree reads back", newick);
    if (again.size() != 1 || !same_tree(again[0], trees[position])) broken("a written tree reads back the same", newick);
    if (written(again[0]) != newick) broken("a written tree writes back to the same text", newick);
  }
  return 0;
}
