#include "core/text/newick_reader.h"

#include "core/text/missing_lengths.h"
#include "core/text/tree_end_scan.h"
#include "core/common/refusals.h"

#include <fast_float/fast_float.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace dendrokit {

namespace {

// A label: runs of label bytes and quoted parts, joined, with the blanks and
// comments between them dropped (comments go to `on_comment`). The blanks and
// comments after it are skipped too. A label of one unquoted run is a span of
// the input; any other is kept in `texts`.
template <typename OnComment>
TextSpan read_label(TextCursor& cursor, TextArena& texts, OnComment on_comment) {
  TextSpan first = cursor.peek() == '\'' ? TextSpan{} : cursor.read_unquoted();
  cursor.skip_blanks(on_comment);
  const unsigned char next = cursor.peek();
  if (next != '\'' && !is_label_byte(next)) return first;
  std::string text(first.data == nullptr ? "" : std::string(first.data, first.size));
  while (true) {
    if (cursor.peek() == '\'') {
      cursor.append_quoted(text);
    } else {
      const TextSpan run = cursor.read_unquoted();
      if (run.size == 0) break;
      text.append(run.data, run.size);
    }
    cursor.skip_blanks(on_comment);
    if (cursor.at_end()) break;
  }
  return texts.keep(text.data(), text.size());
}

// A decimal length (digits, an optional fraction and exponent, a leading
// '-'), the form of nearly every length in a file, read where it stands by
// fast_float, correctly rounded, in one pass over its bytes; measured on
// lengths of 10 and 17 significant digits, 1.4x and 3.4x faster than a
// short-decimal path with std::from_chars behind it. False, the cursor
// unmoved, for any other text (Inf, NaN, NA, hexadecimal, '+', a number
// that label bytes follow), which read_length reads as before.
bool read_decimal(TextCursor& cursor, double& value) {
  const char* first = cursor.at;
  const char* digits = first != cursor.end && *first == '-' ? first + 1 : first;
  if (digits == cursor.end || !((*digits >= '0' && *digits <= '9') || *digits == '.')) return false;
  const fast_float::from_chars_result parsed = fast_float::from_chars(first, cursor.end, value);
  if (parsed.ec != std::errc() || (parsed.ptr != cursor.end && is_label_byte(static_cast<unsigned char>(*parsed.ptr)))) {
    return false;
  }
  cursor.at = parsed.ptr;
  return true;
}

// Any number that R's as.numeric() reads, but for its lenient corners: a
// decimal, an exponent form, Inf or NaN in any case, or a hexadecimal
// "0x1.8p3" (a hex digit first, then an optional fraction and binary
// exponent); a leading '+' or '-'. Correctly rounded. False for anything
// else.
bool read_number(const char* first, const char* last, double& value) {
  const char* start = first;
  const bool negative = first != last && *first == '-';
  if (first != last && (*first == '+' || *first == '-')) ++first;
  const bool hexadecimal = last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X');
  if (hexadecimal) {
    first += 2;
    if (!std::isxdigit(static_cast<unsigned char>(*first))) return false;
  }
  if (first != last && (*first == '+' || *first == '-')) return false;
  const std::from_chars_result parsed =
      std::from_chars(first, last, value, hexadecimal ? std::chars_format::hex : std::chars_format::general);
  if (parsed.ptr != last || (parsed.ec != std::errc() && parsed.ec != std::errc::result_out_of_range)) return false;
  // Beyond the range of doubles, from_chars leaves the value alone; strtod
  // gives the infinity or zero that R would.
  if (parsed.ec == std::errc::result_out_of_range) {
    value = std::strtod(std::string(start, last).c_str(), nullptr);
  } else if (negative) {
    value = -value;
  }
  return true;
}

// The length after a ':' at the cursor: a decimal (read_decimal), another
// number (read_number), NA for R's NA, or nothing for a missing length.
// Anything else is refused, rather than read as NA.
template <typename OnComment>
double read_length(TextCursor& cursor, OnComment on_comment) {
  ++cursor.at;
  cursor.skip_blanks(on_comment);
  double value = 0;
  if (read_decimal(cursor, value)) {
    cursor.skip_blanks(on_comment);
    return value;
  }
  const char* start = cursor.at;
  const TextSpan text = cursor.read_unquoted();
  cursor.skip_blanks(on_comment);
  if (text.size == 0) return absent_length;
  const char* first = text.data;
  const char* last = text.data + text.size;
  if (text.view() == "NA") return r_missing_length();
  // A length that only blanks and comments follow may be one cut short.
  if (!read_number(first, last, value)) {
    stop_length_not_a_number(cursor.place_of(start), text.view(), cursor.at_end());
  }
  return value;
}

// An inner node still open: its node and the row leading to it (none for
// the root).
struct OpenNode {
  ReadNode node;
  std::size_t row;
};
constexpr std::size_t no_row = SIZE_MAX;

// Inner nodes and tips are counted as ints, and ape's ids (tips plus inner
// nodes) must fit in one too.
void check_node_count(const TextCursor& cursor, const ParsedTree& tree) {
  if (tree.tip_labels.size() + tree.node_labels.size() >= static_cast<std::size_t>(INT_MAX) - 1) {
    stop_too_many_nodes(cursor.place());
  }
}

// The ',' and '(' of the tree at the cursor, up to the ';' that ends it and
// outside quotes and comments: a tree has one tip more than commas, and one
// inner node per '('. A text without quotes and comments (found by memchr)
// is counted eight bytes at a time; any other is read byte by byte.
struct TreeShape {
  std::size_t commas = 0;
  std::size_t opens = 0;
};

// The bytes of `word` equal to the byte repeated in `pattern`, each as 1 in
// the low bit of its byte (no carry crosses bytes, so the count is exact).
inline std::uint64_t matching_bytes(std::uint64_t word, std::uint64_t pattern) {
  constexpr std::uint64_t low_seven = 0x7f7f7f7f7f7f7f7fULL;
  const std::uint64_t differing = word ^ pattern;
  return (~(((differing & low_seven) + low_seven) | differing | low_seven)) >> 7;
}

// The sum of the eight byte counters of `counters`, each at most 255: paired
// into four 16-bit counters first, whose sum fits the top 16 bits.
inline std::size_t sum_of_bytes(std::uint64_t counters) {
  constexpr std::uint64_t low_bytes = 0x00ff00ff00ff00ffULL;
  const std::uint64_t pairs = (counters & low_bytes) + ((counters >> 8) & low_bytes);
  return static_cast<std::size_t>((pairs * 0x0001000100010001ULL) >> 48);
}

TreeShape count_plain_shape(const char* at, const char* stop) {
  constexpr std::uint64_t repeated = 0x0101010101010101ULL;
  TreeShape shape;
  while (stop - at >= 8) {
    // Byte counters of up to 255 words each, then summed.
    std::uint64_t commas = 0;
    std::uint64_t opens = 0;
    for (int words = 0; words < 255 && stop - at >= 8; ++words, at += 8) {
      std::uint64_t word;
      std::memcpy(&word, at, sizeof word);
      commas += matching_bytes(word, ',' * repeated);
      opens += matching_bytes(word, '(' * repeated);
    }
    shape.commas += sum_of_bytes(commas);
    shape.opens += sum_of_bytes(opens);
  }
  for (; at != stop; ++at) {
    shape.commas += *at == ',';
    shape.opens += *at == '(';
  }
  return shape;
}

TreeShape count_shape(const char* at, const char* end, InterruptCountdown& work) {
  const auto find = [](const char* first, const char* last, char byte) {
    return static_cast<const char*>(std::memchr(first, byte, static_cast<std::size_t>(last - first)));
  };
  const char* semicolon = find(at, end, ';');
  const char* stop = semicolon == nullptr ? end : semicolon;
  work.add(static_cast<std::size_t>(stop - at) / 64 + 1);
  if (find(at, stop, '\'') == nullptr && find(at, stop, '[') == nullptr) return count_plain_shape(at, stop);
  TreeShape shape;
  for (const char* byte = at; byte < end && *byte != ';'; ++byte) {
    if (*byte == ',') {
      ++shape.commas;
    } else if (*byte == '(') {
      ++shape.opens;
    } else if (*byte == '\'') {
      // A doubled quote inside reads as two quoted runs: the count is the same.
      const char* quote = find(byte + 1, end, '\'');
      if (quote == nullptr) break;
      byte = quote;
    } else if (*byte == '[') {
      // A comment without a '[' inside ends at the next ']'; a nested one
      // is walked byte by byte.
      const char* close = find(byte + 1, end, ']');
      if (close != nullptr && find(byte + 1, close, '[') == nullptr) {
        byte = close;
        continue;
      }
      std::size_t depth = 1;
      while (++byte != end && (*byte != ']' || --depth != 0)) depth += *byte == '[';
      if (byte == end) break;
    }
  }
  return shape;
}

// Room for the nodes of the tree at the cursor: spares the copies of growing
// the columns one node at a time. Bounded by what the text's grammar holds,
// never by what its quotes and comments hold.
void reserve_for_tree(TextCursor& cursor, ParsedTree& tree) {
  const TreeShape shape = count_shape(cursor.at, cursor.end, cursor.work);
  const std::size_t tips = shape.commas + 1;
  tree.parents.reserve(tips + shape.opens);
  tree.children.reserve(tips + shape.opens);
  tree.tip_labels.reserve(tips);
  tree.node_labels.reserve(shape.opens + 1);
}

}  // namespace

void read_newick_tree(TextCursor& cursor, bool keep_comments, bool follows_a_tree, TextArena& texts,
                      ParsedTree& tree) {
  ReadNode current = -1;
  const auto on_comment = [&](TextSpan text) {
    if (keep_comments) tree.comments.push_back(ParsedTree::Comment{current, text});
  };
  cursor.skip_blanks(on_comment);
  const char* tree_start = cursor.at;
  std::vector<OpenNode> open;
  const auto add_row = [&](ReadNode parent, ReadNode child) {
    tree.parents.push_back(parent);
    tree.children.push_back(child);
    if (tree.any_length) tree.lengths.push_back(absent_length);
    cursor.work.step();
    return tree.parents.size() - 1;
  };
  const auto open_node = [&](std::size_t row_of_parent_edge) {
    check_node_count(cursor, tree);
    current = -static_cast<ReadNode>(tree.node_labels.size()) - 1;
    tree.node_labels.push_back(TextSpan{});
    open.push_back(OpenNode{current, row_of_parent_edge});
    ++cursor.at;
  };
  // A tree without lengths has no column of them: the column is made at
  // the first ':', with a missing length for each row before.
  const auto read_length_into = [&](double& length) {
    if (cursor.peek() != ':') return false;
    length = read_length(cursor, on_comment);
    if (!tree.any_length) {
      tree.lengths.reserve(tree.parents.capacity());
      tree.lengths.assign(tree.parents.size(), absent_length);
      tree.any_length = true;
    }
    return true;
  };
  const auto read_row_length = [&](std::size_t row) {
    double length = absent_length;
    if (read_length_into(length)) tree.lengths[row] = length;
  };
  // The root's label and length, and the ';' after them.
  const auto end_at_root = [&]() {
    double length = absent_length;
    if (read_length_into(length) && !(std::isnan(length) && !is_r_missing_length(length))) {
      tree.root_length = length;
      tree.has_root_length = true;
    }
    if (cursor.peek() == ';') {
      ++cursor.at;
      return;
    }
    if (follows_a_tree && tree.parents.empty()) {
      stop_text_after_last_tree(cursor.place_of(tree_start), cursor.at_end());
    }
    if (cursor.at_end()) stop_semicolon_missing(cursor.place());
    cursor.refuse_control_byte();
    if (cursor.peek() == ')') stop_parenthesis_not_opened(cursor.place());
    stop_semicolon_expected(cursor.place());
  };
  if (cursor.peek() != '(') {
    // A tree of one node.
    tree.node_labels.push_back(read_label(cursor, texts, on_comment));
    tree.any_node_label = tree.node_labels[0].size > 0;
    end_at_root();
    return;
  }
  reserve_for_tree(cursor, tree);
  open_node(no_row);
  while (true) {
    // Expecting a child of the open node: an inner node or a tip.
    cursor.skip_blanks(on_comment);
    if (cursor.peek() == '(') {
      const ReadNode inner = -static_cast<ReadNode>(tree.node_labels.size()) - 1;
      open_node(add_row(open.back().node, inner));
      continue;
    }
    check_node_count(cursor, tree);
    current = static_cast<ReadNode>(tree.tip_labels.size()) + 1;
    const std::size_t row = add_row(open.back().node, current);
    tree.tip_labels.push_back(read_label(cursor, texts, on_comment));
    read_row_length(row);
    // After a child: more siblings, or the end of the open node.
    while (true) {
      const unsigned char byte = cursor.peek();
      if (byte == ',') {
        ++cursor.at;
        break;
      }
      if (byte != ')') {
        if (cursor.at_end()) stop_text_ends_in_tree(cursor.place(), open.size());
        cursor.refuse_control_byte();
        if (byte == ';') stop_parenthesis_not_closed(cursor.place(), open.size());
        stop_comma_or_close_expected(cursor.place());
      }
      ++cursor.at;
      const OpenNode closed = open.back();
      open.pop_back();
      current = closed.node;
      cursor.skip_blanks(on_comment);
      const TextSpan label = read_label(cursor, texts, on_comment);
      tree.node_labels[static_cast<std::size_t>(-closed.node - 1)] = label;
      tree.any_node_label = tree.any_node_label || label.size > 0;
      if (closed.row != no_row) {
        read_row_length(closed.row);
        continue;
      }
      end_at_root();
      return;
    }
  }
}

// Comments before a tree go to its root; those after the last ';' belong to
// no tree.
void read_newick_trees(TextCursor& cursor, bool keep_comments, TreeSelection& selection, const TreeSink& sink,
                       TextArena& texts, std::vector<ParsedTree>& trees) {
  const char* next_tree = cursor.at;
  cursor.skip_blanks();
  if (cursor.at_end()) stop_text_empty(cursor.place());
  while (true) {
    cursor.at = next_tree;
    const bool follows_a_tree = selection.trees_seen() > 0;
    if (selection.take_next(cursor.at)) {
      ParsedTree tree;
      read_newick_tree(cursor, keep_comments, follows_a_tree, texts, tree);
      if (sink) {
        sink(tree);
      } else {
        trees.push_back(std::move(tree));
      }
    } else {
      skip_newick_tree(cursor);
    }
    next_tree = cursor.at;
    cursor.skip_blanks();
    if (cursor.at_end()) return;
  }
}

}  // namespace dendrokit
