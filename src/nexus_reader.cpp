#include "nexus_reader.h"

#include <boost/unordered/unordered_flat_map.hpp>

#include <string>

namespace dendrokit {

namespace {

// Moves past the next ';' outside quotes and comments.
void skip_command(TextCursor& cursor) {
  std::string ignored;
  while (true) {
    cursor.skip_blanks();
    const unsigned char byte = cursor.peek();
    if (cursor.at_end()) cursor.fail("the Nexus text ends inside a command, before its ';'");
    if (byte == ';') {
      ++cursor.at;
      return;
    }
    if (byte == '\'') {
      ignored.clear();
      cursor.append_quoted(ignored);
    } else {
      ++cursor.at;
      cursor.work.step();
    }
  }
}

// The blocks other than TREES: skipped command by command up to their END.
void skip_block(TextCursor& cursor) {
  while (true) {
    cursor.skip_blanks();
    if (cursor.at_end()) cursor.fail("the Nexus text ends inside a block, before its END;");
    const bool ends = cursor.take_word("end") || cursor.take_word("endblock");
    skip_command(cursor);
    if (ends) return;
  }
}

std::string text_of(TextSpan span) { return std::string(span.data, span.size); }

// A token of a Nexus command: quoted ('' for a quote), or label bytes up to
// a blank, a comment or an '=' (a label byte in Newick, where no '=' ends a
// label). Blanks separate tokens here, where Newick joins a label's parts.
// The blanks and comments after it are skipped.
TextSpan read_token(TextCursor& cursor, TextArena& texts) {
  TextSpan token;
  if (cursor.peek() == '\'') {
    std::string quoted;
    cursor.append_quoted(quoted);
    token = texts.keep(quoted.data(), quoted.size());
  } else {
    const char* start = cursor.at;
    while (is_label_byte(cursor.peek()) && cursor.peek() != '=') ++cursor.at;
    token = TextSpan{start, static_cast<std::size_t>(cursor.at - start)};
  }
  cursor.skip_blanks();
  return token;
}

typedef boost::unordered_flat_map<std::string, TextSpan> TranslateTable;

// `translate KEY LABEL, KEY LABEL, ... ;`
void read_translate(TextCursor& cursor, TextArena& texts, TranslateTable& table) {
  while (true) {
    cursor.skip_blanks();
    if (cursor.peek() == ';') break;
    const TextSpan key = read_token(cursor, texts);
    const TextSpan label = read_token(cursor, texts);
    if (key.size == 0) cursor.fail_unexpected("expected a key of the TRANSLATE table", "the text ends in TRANSLATE");
    table[text_of(key)] = label;
    cursor.work.step();
    if (cursor.peek() == ',') {
      ++cursor.at;
    } else if (cursor.peek() != ';') {
      cursor.fail_unexpected("expected ',' or ';' after a pair of the TRANSLATE table", "the text ends in TRANSLATE");
    }
  }
  ++cursor.at;
}

// `tree NAME = NEWICK;` from the cursor after the keyword.
void read_tree_command(TextCursor& cursor, bool keep_comments, const TranslateTable& table,
                       TextArena& texts, std::vector<ParsedTree>& trees) {
  cursor.skip_blanks();
  // PAUP marks the default tree with a star.
  if (cursor.peek() == '*') {
    ++cursor.at;
    cursor.skip_blanks();
  }
  ParsedTree tree;
  tree.name = read_token(cursor, texts);
  if (cursor.peek() != '=') cursor.fail_unexpected("expected '=' after the tree's name", "the text ends in a TREE");
  ++cursor.at;
  read_newick_tree(cursor, keep_comments, texts, tree);
  if (!table.empty()) {
    for (TextSpan& label : tree.tip_labels) {
      const auto entry = table.find(text_of(label));
      if (entry != table.end()) label = entry->second;
    }
  }
  trees.push_back(std::move(tree));
}

void read_trees_block(TextCursor& cursor, bool keep_comments, TextArena& texts,
                      std::vector<ParsedTree>& trees) {
  TranslateTable table;
  while (true) {
    cursor.skip_blanks();
    if (cursor.at_end()) cursor.fail("the Nexus text ends inside the TREES block, before its END;");
    if (cursor.take_word("translate")) {
      read_translate(cursor, texts, table);
    } else if (cursor.take_word("tree") || cursor.take_word("utree")) {
      read_tree_command(cursor, keep_comments, table, texts, trees);
    } else {
      const bool ends = cursor.take_word("end") || cursor.take_word("endblock");
      skip_command(cursor);
      if (ends) return;
    }
  }
}

}  // namespace

bool starts_as_nexus(TextCursor cursor) {
  cursor.skip_blanks();
  return cursor.take_word("#nexus");
}

void read_nexus_trees(TextCursor& cursor, bool keep_comments, TextArena& texts,
                      std::vector<ParsedTree>& trees) {
  cursor.skip_blanks();
  cursor.take_word("#nexus");
  const std::size_t first_block_tree = trees.size();
  while (true) {
    cursor.skip_blanks();
    if (cursor.at_end()) break;
    if (cursor.take_word("begin")) {
      cursor.skip_blanks();
      const bool trees_block = cursor.take_word("trees");
      skip_command(cursor);
      if (trees_block) {
        read_trees_block(cursor, keep_comments, texts, trees);
      } else {
        skip_block(cursor);
      }
    } else {
      skip_command(cursor);
    }
  }
  if (trees.size() == first_block_tree) cursor.fail("the Nexus text has no tree in a TREES block");
}

}  // namespace dendrokit
