/*
 * Turns a pointer into a text into a line, column and byte offset by one scan from the start, then
 * words that place for a message. describe takes the position already worked out, so it scans
 * nothing again, and quotes the nearby bytes through shown.
 */
#include "core/common/text_place.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

namespace dendrokit {

namespace {

constexpr std::ptrdiff_t context_bytes = 12;

bool starts_code_point(char byte) { return (static_cast<unsigned char>(byte) & 0xc0) != 0x80; }

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

}  // namespace

std::string shown(std::string_view bytes) {
  std::string text = "\"";
  for (const char byte : bytes) {
    const unsigned char value = static_cast<unsigned char>(byte);
    if (value == '"' || value == '\\') {
      text += '\\';
      text += byte;
    } else if (value >= 0x20 && value < 0x7f) {
      text += byte;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(value));
      text += escaped;
    }
  }
  return text + "\"";
}

TextPosition position_of(const TextPlace& place) {
  const char* line_start = place.begin;
  double line = 1;
  for (const char* byte = place.begin; byte != place.at; ++byte) {
    if (*byte == '\r' || (*byte == '\n' && (byte == place.begin || byte[-1] != '\r'))) ++line;
    if (*byte == '\r' || *byte == '\n') line_start = byte + 1;
  }
  // The mark is skipped only if it lies wholly before the place, so the line start never passes it
  // and the count below keeps a valid range.
  if (line_start == place.begin && starts_with_byte_order_mark(place.begin, place.at)) line_start += 3;
  TextPosition position;
  position.line = line;
  position.column = static_cast<double>(std::count_if(line_start, place.at, starts_code_point)) + 1;
  position.byte = static_cast<double>(place.at - place.begin);
  position.known = true;
  return position;
}

std::string describe(const TextPlace& place, const TextPosition& position) {
  // Clamped so that neither pointer leaves the text; a cut inside a multibyte character does no
  // harm, as shown escapes such bytes.
  const char* before = place.at - std::min(context_bytes, place.at - place.begin);
  const char* after = place.at + std::min(context_bytes, place.end - place.at);
  const auto bytes = [](const char* first, const char* last) {
    return std::string_view(first, static_cast<std::size_t>(last - first));
  };
  const std::string context = place.at == place.end ? "after " + shown(bytes(before, place.at)) + ", at the end"
                                                    : "before " + shown(bytes(place.at, after));
  return " at line " + number(position.line) + ", column " + number(position.column) + " (byte " +
         number(position.byte) + "), " + context;
}

}  // namespace dendrokit
