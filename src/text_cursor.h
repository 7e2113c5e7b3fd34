#ifndef DENDROKIT_TEXT_CURSOR_H
#define DENDROKIT_TEXT_CURSOR_H

// The position of the Newick and Nexus readers in the bytes they read, with
// what both need at every token: skipping blanks and bracketed comments,
// telling label bytes from the bytes that end a label, and failing with the
// place of the fault (line, column, byte offset and the text around it).
#include "interrupts.h"
#include "text_arena.h"

#include <cstddef>
#include <stdexcept>
#include <string>

namespace dendrokit {

// Refusals of the readers and writers of tree text: input that is not what
// they read (bad text, an index that is no tree, arguments of the wrong
// type). R turns conditions of this class into its own "dendrokit_error".
class InputError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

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
  TextCursor(const char* begin, const char* end) : begin(begin), end(end), at(begin) {}

  bool at_end() const { return at == end; }
  // The byte at the cursor, or 0 at the end (a NUL inside the text is a
  // control byte, refused wherever it is read).
  unsigned char peek() const { return at == end ? 0 : static_cast<unsigned char>(*at); }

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

  // Refuses the byte at the cursor: a control byte as binary input, the end
  // as `at_end_message`, any other byte as `message`.
  [[noreturn]] void fail_unexpected(const std::string& message, const std::string& at_end_message) const;
  [[noreturn]] void fail(const std::string& message) const { fail_at(at, message); }
  [[noreturn]] void fail_at(const char* where, const std::string& message) const;

  InterruptCountdown work;
  const char* const begin;
  const char* const end;
  const char* at;

private:
  TextSpan read_comment();
};

}  // namespace dendrokit

#endif
