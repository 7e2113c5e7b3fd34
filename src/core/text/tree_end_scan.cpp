#include "core/text/tree_end_scan.h"

#include "core/common/refusals.h"

#include <algorithm>
#include <cstring>

namespace dendrokit {

namespace {

// The next `byte` at or after `from` and before `limit` (`limit` when there
// is none), found again only once the scan has passed the one found before,
// or goes past where the last search stopped: a tree of many comments is
// searched once over for each kind of byte, and no search runs past the
// tree's ';'.
struct NextByte {
  const char* found = nullptr;
  const char* searched_to = nullptr;
  const char* next(const char* from, const char* limit, char byte) {
    const bool none_before = found != nullptr && found == searched_to;
    if (found == nullptr || found < from || (none_before && searched_to < limit)) {
      const char* start = none_before && found >= from ? searched_to : from;
      const void* hit = std::memchr(start, byte, static_cast<std::size_t>(limit - start));
      found = hit == nullptr ? limit : static_cast<const char*>(hit);
      searched_to = limit;
    }
    return found;
  }
};

}  // namespace

bool skip_newick_tree(TextCursor& cursor) {
  const char* at = cursor.at;
  const char* const end = cursor.end;
  NextByte semicolon, quote, comment, colon;
  bool any_colon = false;
  const auto refuse_at_end = [&]() {
    cursor.at = end;
    stop_semicolon_missing(cursor.place());
  };
  while (true) {
    const char* stop = semicolon.next(at, end, ';');
    const char* special = std::min(quote.next(at, stop, '\''), comment.next(at, stop, '['));
    const char* plain_end = std::min(stop, special);
    any_colon = any_colon || colon.next(at, plain_end, ':') < plain_end;
    cursor.work.add(static_cast<std::size_t>(plain_end - at) / 256 + 1);
    if (plain_end == end) refuse_at_end();
    if (plain_end == stop) {
      cursor.at = stop + 1;
      return any_colon;
    }
    if (*special == '\'') {
      // A doubled quote inside reads as two quoted runs: the end is the same.
      const void* close = std::memchr(special + 1, '\'', static_cast<std::size_t>(end - special - 1));
      if (close == nullptr) refuse_at_end();
      at = static_cast<const char*>(close) + 1;
      continue;
    }
    std::size_t depth = 1;
    const char* byte = special;
    while (++byte != end && (*byte != ']' || --depth != 0)) depth += *byte == '[';
    if (byte == end) refuse_at_end();
    at = byte + 1;
  }
}

}  // namespace dendrokit
