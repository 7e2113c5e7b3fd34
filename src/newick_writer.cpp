#include "newick_writer.h"

#include "missing_lengths.h"
#include "text_cursor.h"

#include <cctype>
#include <charconv>
#include <cmath>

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

}  // namespace dendrokit
