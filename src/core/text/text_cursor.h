#ifndef DENDROKIT_TEXT_CURSOR_H
#define DENDROKIT_TEXT_CURSOR_H

// The position of the Newick and Nexus readers in the bytes they read, with
// what both need at every token: skipping blanks and bracketed comments
// (which nest: "[a [b] c]" is one comment), telling label bytes from the
// bytes that end a label, and the place of a fault for its refusal.
#include "core/common/interrupts.h"
#include "core/text/text_arena.h"
#include "core/common/text_place.h"

#include <cstddef>
#include <string>

namespace dendrokit {

constexpr bool is_blank(unsigned char byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f' || byte == '\v';
}

// Bytes below a space that are no blank, and DEL: text never holds them, a
// binary file nearly always does, and R's strings cannot hold a NUL.
constexpr bool is_control(unsigned char byte) { return (byte < 0x20 && !is_blank(byte)) || byte == 0x7f; }

// The bytes that an unquoted label or length is made of: all but blanks,
// control bytes and the punctuation of the grammar. Looked up in a table:
// every byte of every label passes this test, and a load is a few
// instructions where the comparisons were a dozen.
struct LabelByteTable {
  bool is_label[256];
  constexpr LabelByteTable() : is_label() {
    for (int byte = 0; byte < 256; ++byte) {
      const unsigned char value = static_cast<unsigned char>(byte);
      const bool punctuation = value == '(' || value == ')' || value == '[' || value == ']' || value == '\'' ||
                               value == ':' || value == ';' || value == ',';
      is_label[byte] = !punctuation && !is_blank(value) && !is_control(value);
    }
  }
};
inline constexpr LabelByteTable label_byte_table{};

inline bool is_label_byte(unsigned char byte) { return label_byte_table.is_label[byte]; }

class TextCursor {
public:
  // `begin` is the start of the whole text, which positions count from;
  // reading starts at `start`.
  TextCursor(const char* begin, const char* start, const char* end) : begin(begin), end(end), at(start) {}

  bool at_end() const { return at == end; }
  // The byte at the cursor, or 0 at the end (a NUL inside the text is a
  // control byte, refused wherever it is read).
  unsigned char peek() const { return at == end ? 0 : static_cast<unsigned char>(*at); }

  TextPlace place() const { return TextPlace{begin, end, at}; }
  TextPlace place_of(const char* byte) const { return TextPlace{begin, end, byte}; }

  // Skips blanks and bracketed comments; hands the inside of each comment to
  // `on_comment`. A control byte outside comments stops the skip where it is.
  template <typename OnComment>
  void skip_blanks(OnComment on_comment) {
    while (at != end) {
      const unsigned char byte = static_cast<unsigned char>(*at);
      if (is_blank(byte)) {
        ++at;
      } else if (byte == '[') {
        on_comment(read_comment());
      } else {
        return;
      }
    }
  }
  void skip_blanks() {
    skip_blanks([](TextSpan) {});
  }

  // The longest run of label bytes from the cursor, which moves past it.
  TextSpan read_unquoted() {
    // Local copies: a char read may alias the cursor's own fields, which
    // the loop would otherwise load and store at every byte.
    const char* const start = at;
    const char* const stop = end;
    const char* byte = start;
    while (byte != stop && is_label_byte(static_cast<unsigned char>(*byte))) ++byte;
    at = byte;
    return TextSpan{start, static_cast<std::size_t>(byte - start)};
  }

  // Appends the text inside the single quotes at the cursor, with '' read
  // as one quote, and moves past the closing quote.
  void append_quoted(std::string& text);

  // Whether the word at the cursor (a run of label bytes) is `word`, in any
  // case; moves past it if so.
  bool take_word(const char* word);

  // Refuses a control byte at the cursor as binary input; returns on any
  // other byte.
  void refuse_control_byte() const;

  InterruptCountdown work;
  const char* const begin;
  const char* const end;
  const char* at;

private:
  TextSpan read_comment();
};

}  // namespace dendrokit

#endif
