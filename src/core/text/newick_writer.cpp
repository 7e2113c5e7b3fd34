#include "core/text/newick_writer.h"

#include "core/text/missing_lengths.h"
#include "core/text/text_cursor.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

namespace dendrokit {

namespace {

bool needs_quotes(std::string_view label) {
  for (const char byte : label) {
    if (!is_label_byte(static_cast<unsigned char>(byte))) return true;
  }
  return false;
}

// A label that opens a text is quoted where, unquoted, a reader would take it
// for something else: "#NEXUS" in any case (the text would be Nexus), or
// text that starts with a byte-order mark (which readers skip).
bool misread_opening_text(std::string_view label) {
  if (starts_with_byte_order_mark(label.data(), label.data() + label.size())) return true;
  if (label.size() != 6) return false;
  for (std::size_t i = 0; i < 6; ++i) {
    if (std::tolower(static_cast<unsigned char>(label[i])) != "#nexus"[i]) return false;
  }
  return true;
}

void append_label(std::string_view label, std::string& out, bool opens_text = false) {
  if (!needs_quotes(label) && !(opens_text && misread_opening_text(label))) {
    out.append(label);
    return;
  }
  out += '\'';
  for (const char byte : label) {
    if (byte == '\'') out += '\'';
    out += byte;
  }
  out += '\'';
}

// std::to_chars without a precision gives the shortest text that reads back
// to the same double. R's NA is written NA, as ape writes it; any other NaN
// is a length the text leaves out.
void append_length(double length, std::string& out) {
  if (is_r_missing_length(length)) {
    out += ":NA";
    return;
  }
  if (std::isnan(length)) return;
  char text[64];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, length);
  out += ':';
  out.append(text, written.ptr);
}

class Writer {
public:
  Writer(const NewickSource& source, int start, std::string& out) : source(source), start(start), out(out) {}

  void child(std::uint32_t row, bool first, bool inner) {
    if (!first) out += ',';
    if (inner) {
      out += '(';
      return;
    }
    append_label(source.label(source.children[row]), out);
    if (source.lengths != nullptr) append_length(source.lengths[row], out);
  }

  void close(std::uint32_t row) {
    out += ')';
    if (row == EdgeListTree::none) {
      append_label(source.label(start), out);
      return;
    }
    append_label(source.label(source.children[row]), out);
    if (source.lengths != nullptr) append_length(source.lengths[row], out);
  }

private:
  const NewickSource& source;
  const int start;
  std::string& out;
};

}  // namespace

std::size_t write_newick(const EdgeListTree& tree, const NewickSource& source, int start, double root_length,
                         std::string& out, InterruptCountdown& work) {
  Writer writer(source, start, out);
  std::size_t walked = 0;
  // A lone node (a tip given as the subtree) is its label alone.
  if (tree.has_children(start)) {
    out += '(';
    walked = tree.walk(start, writer, work);
    if (walked == EdgeListTree::overrun) return walked;
  } else {
    append_label(source.label(start), out, out.empty());
  }
  append_length(root_length, out);
  out += ';';
  return walked;
}

std::size_t preorder_tip_count(const int* parents, const int* children, std::size_t rows, int root,
                               InterruptCountdown& work) {
  // In ape's numbering the ids are 1..rows + 1.
  if (rows == 0 || rows >= static_cast<std::size_t>(INT32_MAX)) return 0;
  const auto in_range = [rows](int id) { return id >= 1 && static_cast<std::size_t>(id) <= rows + 1; };
  if (!in_range(root)) return 0;
  std::vector<bool> seen(rows + 2);
  seen[static_cast<std::size_t>(root)] = true;
  std::vector<int> open{root};
  std::size_t tips = 0;
  int highest_tip = 0;
  int lowest_inner = INT32_MAX;
  for (std::size_t row = 0; row < rows; ++row) {
    work.step();
    while (!open.empty() && open.back() != parents[row]) open.pop_back();
    if (open.empty()) return 0;
    const int child = children[row];
    if (!in_range(child) || seen[static_cast<std::size_t>(child)]) return 0;
    seen[static_cast<std::size_t>(child)] = true;
    if (row + 1 < rows && parents[row + 1] == child) {
      open.push_back(child);
      if (child < lowest_inner) lowest_inner = child;
    } else {
      ++tips;
      if (child > highest_tip) highest_tip = child;
    }
  }
  // Each id of 1..rows + 1 once: ape's numbering when no tip lies above the
  // tip count and the root takes the id after it.
  const int root_id = static_cast<int>(tips) + 1;
  return root == root_id && highest_tip < root_id && lowest_inner > root_id ? tips : 0;
}

void write_preorder_newick(const int* parents, std::size_t rows, const NewickSource& source, int root,
                           double root_length, std::string& out, InterruptCountdown& work) {
  const int* const children = source.children;
  Writer writer(source, root, out);
  // The rows into the inner nodes below the root that are still open.
  std::vector<std::uint32_t> open;
  constexpr std::size_t ahead = 16;
  out += '(';
  for (std::size_t row = 0; row < rows; ++row) {
    work.step();
    if (row + ahead < rows) source.prefetch(children[row + ahead]);
    const int parent = parents[row];
    while (!open.empty() && children[open.back()] != parent) {
      writer.close(open.back());
      open.pop_back();
    }
    // A parent's first row follows the row into it.
    const bool first = row == 0 || children[row - 1] == parent;
    const bool inner = row + 1 < rows && parents[row + 1] == children[row];
    writer.child(static_cast<std::uint32_t>(row), first, inner);
    if (inner) open.push_back(static_cast<std::uint32_t>(row));
  }
  for (; !open.empty(); open.pop_back()) writer.close(open.back());
  writer.close(EdgeListTree::none);
  append_length(root_length, out);
  out += ';';
}

}  // namespace dendrokit
