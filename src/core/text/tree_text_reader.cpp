/*
 * Chooses between the two readers by how the text starts, and hands both the same cursor,
 * selection and sink.
 */
#include "core/text/tree_text_reader.h"

#include "core/text/nexus_reader.h"

namespace dendrokit {

void read_tree_text(const char* text, std::size_t size, bool keep_comments, TreeSelection& selection,
                    ReadTrees& result) {
  // The default sink stands for none, so the kept trees gather in `result.trees`.
  read_tree_text(text, size, keep_comments, selection, TreeSink(), result);
}

void read_tree_text(const char* text, std::size_t size, bool keep_comments, TreeSelection& selection,
                    const TreeSink& sink, ReadTrees& result) {
  const char* end = text + size;
  // The byte-order mark is three bytes long in UTF-8.
  const char* start = starts_with_byte_order_mark(text, end) ? text + 3 : text;
  TextCursor cursor(text, start, end);
  result.nexus = starts_as_nexus(cursor);
  if (result.nexus) {
    read_nexus_trees(cursor, keep_comments, selection, sink, result.texts, result.trees, result.unfinished);
  } else {
    read_newick_trees(cursor, keep_comments, selection, sink, result.texts, result.trees);
  }
}

}  // namespace dendrokit
