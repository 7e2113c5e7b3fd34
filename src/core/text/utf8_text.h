#ifndef DENDROKIT_UTF8_TEXT_H
#define DENDROKIT_UTF8_TEXT_H

// Text read from tree files is UTF-8 where its bytes are, and Latin-1
// otherwise (the encoding of older Nexus files, in which every byte is a
// character), so that no label is refused or loses a byte for its encoding.
#include <string>
#include <string_view>

namespace dendrokit {

// Whether `text` is well-formed UTF-8 (RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool is_utf8(std::string_view text);

// Appends `text`, read as Latin-1, as UTF-8, as R translates a string
// marked latin1: bytes 0x80 to 0x9f as Windows-1252 has them, and the five
// it leaves unassigned (0x81, 0x8d, 0x8f, 0x90, 0x9d) as R's escape "<81>".
void append_latin1_as_utf8(std::string_view text, std::string& out);

}  // namespace dendrokit

#endif
