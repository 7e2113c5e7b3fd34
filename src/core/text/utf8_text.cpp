#include "core/text/utf8_text.h"

namespace dendrokit {

bool is_utf8(std::string_view text) {
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = at + text.size();
  while (at != end) {
    const unsigned char lead = *at;
    if (lead < 0x80) {
      ++at;
      continue;
    }
    // The bytes that follow the lead, and the range of the first of them
    // that keeps the form shortest, below the surrogates and within
    // U+10FFFF; the others are any continuation byte.
    std::size_t following;
    unsigned char low = 0x80, high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
      following = 1;
    } else if (lead >= 0xe0 && lead <= 0xef) {
      following = 2;
      if (lead == 0xe0) low = 0xa0;
      if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
      following = 3;
      if (lead == 0xf0) low = 0x90;
      if (lead == 0xf4) high = 0x8f;
    } else {
      return false;
    }
    if (static_cast<std::size_t>(end - at) <= following || at[1] < low || at[1] > high) return false;
    for (std::size_t next = 2; next <= following; ++next) {
      if (at[next] < 0x80 || at[next] > 0xbf) return false;
    }
    at += following + 1;
  }
  return true;
}

namespace {

// The characters of bytes 0x80 to 0x9f in Windows-1252, which R reads
// strings marked latin1 as; 0 for its five unassigned bytes.
constexpr char16_t windows_1252_high[32] = {
    0x20ac, 0,      0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017d, 0,      0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0,      0x017e, 0x0178};

// R shows a byte that has no character as "<81>": its text in R (printed,
// compared, made UTF-8), and so the label that written text reads back as.
void append_byte_escape(unsigned char code, std::string& out) {
  constexpr char digits[] = "0123456789abcdef";
  out += '<';
  out += digits[code >> 4];
  out += digits[code & 0xf];
  out += '>';
}

}  // namespace

void append_latin1_as_utf8(std::string_view text, std::string& out) {
  for (const char byte : text) {
    const unsigned char code = static_cast<unsigned char>(byte);
    const bool windows_1252 = code >= 0x80 && code < 0xa0;
    const char16_t character = windows_1252 ? windows_1252_high[code - 0x80] : code;
    if (windows_1252 && character == 0) {
      append_byte_escape(code, out);
    } else if (character < 0x80) {
      out += static_cast<char>(character);
    } else if (character < 0x800) {
      out += static_cast<char>(0xc0 | (character >> 6));
      out += static_cast<char>(0x80 | (character & 0x3f));
    } else {
      out += static_cast<char>(0xe0 | (character >> 12));
      out += static_cast<char>(0x80 | ((character >> 6) & 0x3f));
      out += static_cast<char>(0x80 | (character & 0x3f));
    }
  }
}

}  // namespace dendrokit
