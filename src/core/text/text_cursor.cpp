/*
 * Moves the cursor over comments, quoted labels and keywords. Comments and quotes are crossed with
 * memchr from delimiter to delimiter, and their length is charged to `work`. Faults are placed at
 * the opening byte or at the NUL found.
 */
#include "core/text/text_cursor.h"

#include "core/common/refusals.h"

#include <cctype>
#include <cstring>

namespace dendrokit {

namespace {

const char* find_byte(const char* first, const char* last, char byte) {
  return static_cast<const char*>(std::memchr(first, byte, static_cast<std::size_t>(last - first)));
}

}  // namespace

void TextCursor::refuse_control_byte() const {
  if (is_control(peek())) stop_control_byte(place());
}

// Comments are searched for their ']' with memchr; only a comment that holds
// a '[' or a NUL is read byte by byte.
TextSpan TextCursor::read_comment() {
  const char* open = at;
  const char* close = find_byte(at + 1, end, ']');
  const char* inner_end = close == nullptr ? end : close;
  // In "[a [b] c]" the first ']' closes only the inner comment; the '[' before it sends the text
  // to the depth count, which runs 1, 2, 1, 0.
  if (find_byte(at + 1, inner_end, '[') != nullptr || find_byte(at + 1, inner_end, '\0') != nullptr) {
    std::size_t depth = 1;
    for (close = at + 1; close != end; ++close) {
      if (*close == '\0') stop_nul_in_comment(place_of(close));
      if (*close == '[') ++depth;
      if (*close == ']' && --depth == 0) break;
    }
    if (close == end) stop_comment_not_closed(place_of(open), depth);
  } else if (close == nullptr) {
    stop_comment_not_closed(place_of(open), 1);
  }
  at = close + 1;
  // One step per 64 bytes, plus one: a span of 130 counts 3.
  work.add(static_cast<std::size_t>(close - open) / 64 + 1);
  return TextSpan{open + 1, static_cast<std::size_t>(close - open - 1)};
}

void TextCursor::append_quoted(std::string& text) {
  const char* open = at;
  ++at;
  while (true) {
    const char* quote = find_byte(at, end, '\'');
    if (quote == nullptr) stop_quote_not_closed(place_of(open));
    const char* nul = find_byte(at, quote, '\0');
    if (nul != nullptr) stop_nul_in_quoted_label(place_of(nul));
    text.append(at, quote);
    at = quote + 1;
    // For 'it''s' the first pass appends "it" and a quote, the second "s".
    if (at == end || *at != '\'') break;
    text += '\'';
    ++at;
  }
  work.add(static_cast<std::size_t>(at - open) / 64 + 1);
}

bool TextCursor::take_word(const char* word) {
  const std::size_t length = std::strlen(word);
  if (static_cast<std::size_t>(end - at) < length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    // Only the text is lowered, so `word` must be given in lower case.
    if (std::tolower(static_cast<unsigned char>(at[i])) != word[i]) return false;
  }
  // "end" is refused at "endblock", and the cursor stays put for the next word tried.
  if (at + length != end && is_label_byte(static_cast<unsigned char>(at[length]))) return false;
  at += length;
  return true;
}

}  // namespace dendrokit
