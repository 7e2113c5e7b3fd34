/*
 * Builds the refusals of the tree-text readers and moves the cursor past comments, quoted labels
 * and keywords. The cursor keeps no line count while reading: fail_at rescans the text from its
 * start, a cost paid only when a fault is thrown as InputError. The token readers expect the
 * cursor to stand on the token's first byte already.
 */
#include "text_cursor.h"

#include <Rcpp.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace dendrokit {

namespace {

constexpr std::ptrdiff_t context_bytes = 12;

// The bytes shown around a fault, as a double-quoted string with every byte
// that is not printable ASCII written as \xHH, so that a message never holds
// an invalid or control character.
std::string shown(const char* first, const char* last) {
  std::string text = "\"";
  for (const char* byte = first; byte != last; ++byte) {
    // Plain char may be signed, so without the cast byte 0xe9 could turn negative and miss the
    // two-digit form \xe9.
    const unsigned char value = static_cast<unsigned char>(*byte);
    if (value == '"' || value == '\\') {
      text += '\\';
      text += *byte;
    } else if (value >= 0x20 && value < 0x7f) {
      text += *byte;
    } else {
      text += tfm::format("\\x%02x", static_cast<unsigned>(value));
    }
  }
  return text + "\"";
}

}  // namespace

void TextCursor::fail_at(const char* where, const std::string& message) const {
  const char* line_start = begin;
  double line = 1;
  for (const char* byte = begin; byte != where; ++byte) {
    if (*byte == '\n') {
      ++line;
      line_start = byte + 1;
    }
  }
  const double column = static_cast<double>(where - line_start) + 1;
  const double offset = static_cast<double>(where - begin);
  const char* before = where - std::min(context_bytes, where - begin);
  const char* after = where + std::min(context_bytes, end - where);
  const std::string context = where == end ? tfm::format("after %s, at the end", shown(before, where))
                                           : tfm::format("before %s", shown(where, after));
  throw InputError(
      tfm::format("%s at line %.0f, column %.0f (byte %.0f), %s", message, line, column, offset, context));
}

void TextCursor::fail_unexpected(const std::string& message, const std::string& at_end_message) const {
  // The end must be tested first, because peek() gives 0 there, which is_control would take for a
  // NUL byte.
  if (at_end()) fail(at_end_message);
  if (is_control(peek())) {
    fail(tfm::format("control byte 0x%02x: the input is no tree text (a binary file?)", static_cast<unsigned>(peek())));
  }
  fail(message);
}

TextSpan TextCursor::read_comment() {
  const char* open = at;
  const char* close = static_cast<const char*>(std::memchr(at + 1, ']', static_cast<std::size_t>(end - at - 1)));
  if (close == nullptr) fail_at(open, "a comment opened by '[' is never closed by ']'");
  at = close + 1;
  work.add(static_cast<std::size_t>(close - open) / 64 + 1);
  return TextSpan{open + 1, static_cast<std::size_t>(close - open - 1)};
}

// Copies the label piece by piece between quotes: 'it''s' appends it, then one quote, then s. A
// throw leaves the pieces already appended in `text`.
void TextCursor::append_quoted(std::string& text) {
  const char* open = at;
  ++at;
  while (true) {
    const char* quote = static_cast<const char*>(std::memchr(at, '\'', static_cast<std::size_t>(end - at)));
    if (quote == nullptr) fail_at(open, "a label opened by a single quote is never closed");
    for (const char* byte = at; byte != quote; ++byte) {
      if (*byte == '\0') fail_at(byte, "a NUL byte inside a quoted label: the input is no tree text");
    }
    text.append(at, quote);
    at = quote + 1;
    if (at == end || *at != '\'') break;
    text += '\'';
    ++at;
  }
  // Work grows with the bytes passed, quotes included: 130 bytes count as 130 / 64 + 1 = 3.
  work.add(static_cast<std::size_t>(at - open) / 64 + 1);
}

// Only the text is lowercased, so `word` must be given in lower case. On false the cursor has not
// moved.
bool TextCursor::take_word(const char* word) {
  const std::size_t length = std::strlen(word);
  if (static_cast<std::size_t>(end - at) < length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (std::tolower(static_cast<unsigned char>(at[i])) != word[i]) return false;
  }
  // A label byte right after the match means a longer word: "tree" is not taken from "TREES", but
  // is from "Tree(".
  if (at + length != end && is_label_byte(static_cast<unsigned char>(at[length]))) return false;
  at += length;
  return true;
}

}  // namespace dendrokit
