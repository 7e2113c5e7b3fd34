#ifndef DENDROKIT_TEXT_CURSOR_H
#define DENDROKIT_TEXT_CURSOR_H

// The position of the Newick and Nexus readers in the bytes they read, with
// what both need at every token: skipping blanks and bracketed comments
// (which nest: "[a [b] c]" is one comment), telling label bytes from the
// bytes that end a label, and the place of a fault for its refusal.
#include "interrupts.h"
#include "text_arena.h"
#include "text_place.h"

#include <cstddef>
#include <string>

namespace dendrokit {

inline bool is_blank(unsigned char byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f' || byte == '\v';
}

// Bytes below a space that are no blank, and DEL: text never holds them, a
// binary file nearly always does, and R's strings cannot hold a NUL.
inline bool is_control(unsigned char byte) { return (byte < 0x20 && !is_blank(byte)) || byte == 0x7f; }

// The bytes that an unquoted label or length is made of: all but blanks,
// control bytes and the punctuation of the grammar.
inline bool is_label_byte(unsigned char byte) {
  switch (byte) {
    case '(': case ')': case '[': case ']': case '\'': case ':': case ';': case ',':
      return false;
    default:
      return !is_blank(byte) && !is_control(byte);
  }
}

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
    const char* start = at;
    while (at != end && is_label_byte(static_cast<unsigned char>(*at))) ++at;
    return TextSpan{start, static_cast<std::size_t>(at - start)};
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
