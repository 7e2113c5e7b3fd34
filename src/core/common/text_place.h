#ifndef DENDROKIT_TEXT_PLACE_H
#define DENDROKIT_TEXT_PLACE_H

// Where a fault stands in a text, as people count: the line (a line ends at
// "\n", "\r" or "\r\n"), the column in characters (UTF-8 code points, so a
// label in any script counts as it shows; a byte-order mark takes none), and
// the byte offset from the start, for tools that seek.
#include <string>
#include <string_view>

namespace dendrokit {

// A byte of a text: the text's first and past-the-end bytes, and the one
// pointed at (`at == end` for the end itself).
struct TextPlace {
  const char* begin;
  const char* end;
  const char* at;
};

struct TextPosition {
  // Counted from 1; the byte offset from 0. All 0 where no text is concerned.
  double line = 0;
  double column = 0;
  double byte = 0;
  bool known = false;
};

TextPosition position_of(const TextPlace& place);

// Whether the text starts with the UTF-8 byte-order mark, which editors do
// not show and readers skip.
inline bool starts_with_byte_order_mark(const char* begin, const char* end) {
  return end - begin >= 3 && begin[0] == '\xef' && begin[1] == '\xbb' && begin[2] == '\xbf';
}

// Bytes of a text as a message shows them: a double-quoted string in which
// every byte that is not printable ASCII is written as \xHH, so that a
// message never holds an invalid or control character.
std::string shown(std::string_view bytes);

// " at line 2, column 3 (byte 8), before \"x1);\"": the position and up to a
// dozen bytes after it (before it, at the end), as shown() shows them.
std::string describe(const TextPlace& place, const TextPosition& position);

}  // namespace dendrokit

#endif
