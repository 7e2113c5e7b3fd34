#include "core/text/nexus_reader.h"

#include "core/common/refusals.h"
#include "core/text/tree_end_scan.h"

#include <boost/unordered/unordered_flat_map.hpp>

#include <algorithm>
#include <functional>
#include <string_view>

namespace dendrokit {

namespace {

// Moves past the next ';' outside quotes and comments.
void skip_command(TextCursor& cursor) {
  std::string ignored;
  while (true) {
    cursor.skip_blanks();
    const unsigned char byte = cursor.peek();
    if (cursor.at_end()) stop_nexus_command_not_ended(cursor.place());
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
    if (cursor.at_end()) stop_nexus_block_not_ended(cursor.place());
    const bool ends = cursor.take_word("end") || cursor.take_word("endblock");
    skip_command(cursor);
    if (ends) return;
  }
}

// A token of a Nexus command: quoted ('' for a quote), or label bytes up to
// a blank, a comment or an '=' (a label byte in Newick, where no '=' ends a
// label). Blanks separate tokens here, where Newick joins a label's parts.
// The blanks and comments after it are skipped, the comments handed to
// `on_comment`.
struct Token {
  TextSpan text;
  bool quoted;
};

template <typename OnComment>
Token read_token(TextCursor& cursor, TextArena& texts, OnComment on_comment) {
  Token token{TextSpan{}, cursor.peek() == '\''};
  if (token.quoted) {
    std::string quoted;
    cursor.append_quoted(quoted);
    token.text = texts.keep(quoted.data(), quoted.size());
  } else {
    const char* start = cursor.at;
    while (is_label_byte(cursor.peek()) && cursor.peek() != '=') ++cursor.at;
    token.text = TextSpan{start, static_cast<std::size_t>(cursor.at - start)};
  }
  cursor.skip_blanks(on_comment);
  return token;
}

Token read_token(TextCursor& cursor, TextArena& texts) {
  return read_token(cursor, texts, [](TextSpan) {});
}

// Keys and labels are spans of the input or of the arena: they stay put for
// the whole read.
struct TranslateEntry {
  TextSpan label;
  std::size_t position;
};
typedef boost::unordered_flat_map<std::string_view, TranslateEntry, std::hash<std::string_view>> TranslateTable;

// `translate KEY LABEL, KEY LABEL, ... ;`, each key once, each with a label
// (an empty one only when quoted).
void read_translate(TextCursor& cursor, TextArena& texts, TranslateTable& table) {
  while (true) {
    cursor.skip_blanks();
    if (cursor.peek() == ';') break;
    if (cursor.at_end()) stop_translate_not_ended(cursor.place());
    const char* key_start = cursor.at;
    const Token key = read_token(cursor, texts);
    if (key.text.size == 0) {
      const bool text_ended = cursor.at_end();
      cursor.at = key_start;
      cursor.refuse_control_byte();
      stop_translate_key_missing(cursor.place(), text_ended);
    }
    const char* label_start = cursor.at;
    const Token label = read_token(cursor, texts);
    if (label.text.size == 0 && !label.quoted) {
      if (cursor.at_end()) stop_translate_not_ended(cursor.place());
      cursor.refuse_control_byte();
      stop_translate_label_missing(cursor.place_of(label_start), key.text.view());
    }
    if (!table.emplace(key.text.view(), TranslateEntry{label.text, table.size()}).second) {
      stop_translate_key_repeated(cursor.place_of(key_start), key.text.view(), cursor.at_end());
    }
    cursor.work.step();
    if (cursor.peek() == ',') {
      ++cursor.at;
    } else if (cursor.peek() != ';') {
      if (cursor.at_end()) stop_translate_not_ended(cursor.place());
      cursor.refuse_control_byte();
      stop_translate_separator_expected(cursor.place());
    }
  }
  ++cursor.at;
}

// `tree NAME = NEWICK;` from the cursor after the keyword. Its name is given
// to `name` as soon as it is read. Comments before the '=' (BEAST's
// statistics of the tree) go to its root.
void read_tree_command(TextCursor& cursor, bool keep_comments, TextArena& texts, TextSpan& name,
                       std::vector<ParsedTree>& trees) {
  ParsedTree tree;
  const auto on_comment = [&](TextSpan text) {
    if (keep_comments) tree.comments.push_back(ParsedTree::Comment{-1, text});
  };
  cursor.skip_blanks(on_comment);
  // PAUP marks the default tree with a star.
  if (cursor.peek() == '*') {
    ++cursor.at;
    cursor.skip_blanks(on_comment);
  }
  tree.name = name = read_token(cursor, texts, on_comment).text;
  if (cursor.peek() != '=') {
    if (cursor.at_end()) stop_tree_command_not_ended(cursor.place());
    cursor.refuse_control_byte();
    stop_tree_name_without_equals(cursor.place());
  }
  ++cursor.at;
  read_newick_tree(cursor, keep_comments, false, texts, tree);
  trees.push_back(std::move(tree));
}

// Renumbers the tips of a tree so that they come in the order of `rank`
// (one per tip, in the order they appear; ties keep that order): the tip
// of least rank becomes tip 1.
void renumber_tips(ParsedTree& tree, const std::vector<std::size_t>& rank) {
  const std::size_t tips = rank.size();
  if (std::is_sorted(rank.begin(), rank.end())) return;
  // A counting sort: ranks are below the table's size plus the tips, so a
  // tree of n tips costs O(n + table), where a comparison sort cost
  // O(n log n) with a stable sort's buffer.
  const std::size_t rank_bound = *std::max_element(rank.begin(), rank.end()) + 1;
  std::vector<std::size_t> first_of_rank(rank_bound + 1, 0);
  for (const std::size_t value : rank) ++first_of_rank[value + 1];
  for (std::size_t value = 0; value < rank_bound; ++value) first_of_rank[value + 1] += first_of_rank[value];
  std::vector<ReadNode> by_rank(tips);
  for (std::size_t tip = 0; tip < tips; ++tip) by_rank[first_of_rank[rank[tip]]++] = static_cast<ReadNode>(tip) + 1;
  std::vector<ReadNode> new_number(tips + 1);
  std::vector<TextSpan> labels(tips);
  for (std::size_t place = 0; place < tips; ++place) {
    new_number[static_cast<std::size_t>(by_rank[place])] = static_cast<ReadNode>(place) + 1;
    labels[place] = tree.tip_labels[static_cast<std::size_t>(by_rank[place]) - 1];
  }
  tree.tip_labels.swap(labels);
  for (ReadNode& child : tree.children) {
    if (child > 0) child = new_number[static_cast<std::size_t>(child)];
  }
  for (ParsedTree::Comment& comment : tree.comments) {
    if (comment.node > 0) comment.node = new_number[static_cast<std::size_t>(comment.node)];
  }
}

// What the numbering of a block's trees reads of all of them, those left
// out included: their number, whether every one and whether none has a
// ':', and the first (read even when left out, by its tips' order).
struct BlockTrees {
  std::size_t count = 0;
  bool all_with_colon = true;
  bool none_with_colon = true;
  ParsedTree first;
  bool first_kept = false;

  void add(bool with_colon) {
    ++count;
    all_with_colon = all_with_colon && with_colon;
    none_with_colon = none_with_colon && !with_colon;
  }
};

// The labels of one tree translated through its table (a tree of one node
// has its one label translated too).
void translate_labels(ParsedTree& tree, const TranslateTable& table) {
  if (table.empty()) return;
  if (tree.parents.empty()) {
    const auto entry = table.find(tree.node_labels[0].view());
    if (entry != table.end()) tree.node_labels[0] = entry->second.label;
    tree.any_node_label = tree.node_labels[0].size > 0;
    return;
  }
  for (TextSpan& label : tree.tip_labels) {
    const auto entry = table.find(label.view());
    if (entry != table.end()) label = entry->second.label;
  }
}

// The labels of a block's kept trees translated through its table, and
// their tips numbered as read_nexus_trees says. A tree of one node has its
// one label translated too.
void translate_and_number(std::vector<ParsedTree>::iterator first, std::vector<ParsedTree>::iterator last,
                          const TranslateTable& table, const BlockTrees& block) {
  if (first == last || table.empty()) return;
  const bool all_with_colon = block.all_with_colon;
  const bool by_first_tree = block.none_with_colon && block.count > 1;
  // Tips of the block's first tree by their first place in it; other labels
  // rank after all of its tips.
  boost::unordered_flat_map<std::string_view, std::size_t, std::hash<std::string_view>> first_tree_rank;
  const ParsedTree& first_tree = block.first_kept ? *first : block.first;
  const std::size_t first_tree_tips = first_tree.tip_labels.size();
  if (by_first_tree) {
    for (std::size_t tip = 0; tip < first_tree_tips; ++tip) {
      const TextSpan label = first_tree.tip_labels[tip];
      const auto entry = table.find(label.view());
      first_tree_rank.emplace(entry != table.end() ? entry->second.label.view() : label.view(), tip);
    }
  }
  std::vector<std::size_t> rank;
  for (auto tree = first; tree != last; ++tree) {
    if (tree->parents.empty()) {
      translate_labels(*tree, table);
      continue;
    }
    rank.assign(tree->tip_labels.size(), 0);
    for (std::size_t tip = 0; tip < tree->tip_labels.size(); ++tip) {
      TextSpan& label = tree->tip_labels[tip];
      const auto entry = table.find(label.view());
      rank[tip] = all_with_colon && entry != table.end() ? entry->second.position : table.size() + tip;
      if (entry != table.end()) label = entry->second.label;
    }
    if (by_first_tree) {
      for (std::size_t tip = 0; tip < tree->tip_labels.size(); ++tip) {
        const auto found = first_tree_rank.find(tree->tip_labels[tip].view());
        rank[tip] = found != first_tree_rank.end() ? found->second : first_tree_tips + tip;
      }
    }
    if (all_with_colon || by_first_tree) renumber_tips(*tree, rank);
  }
}

// Reads a TREES block through its END, keeping the trees that `selection`
// keeps. A text that stops inside it leaves its reason in `unfinished`,
// once the trees completed before are kept.
void read_trees_block(TextCursor& cursor, bool keep_comments, TreeSelection& selection, const TreeSink& sink,
                      TextArena& texts, std::vector<ParsedTree>& trees, std::string& unfinished) {
  TranslateTable table;
  BlockTrees block;
  const std::size_t first_tree = trees.size();
  bool tree_cut = false;
  bool cut_tree_kept = false;
  bool ended = false;
  TextSpan cut_name;
  // Trees completed in the whole text so far, kept or not.
  const auto completed = [&]() { return selection.trees_seen() - (tree_cut ? 1 : 0); };
  try {
    while (!ended) {
      cursor.skip_blanks();
      if (cursor.at_end()) {
        if (completed() == 0) stop_nexus_trees_block_not_ended(cursor.place());
        break;
      }
      if (cursor.take_word("translate")) {
        read_translate(cursor, texts, table);
      } else if (cursor.take_word("tree") || cursor.take_word("utree")) {
        cut_name = TextSpan{};
        tree_cut = true;
        const bool kept = selection.take_next(cursor.at);
        cut_tree_kept = kept;
        if (kept) {
          read_tree_command(cursor, keep_comments, texts, cut_name, trees);
          block.add(trees.back().any_length);
          if (sink) {
            translate_labels(trees.back(), table);
            sink(trees.back());
            trees.pop_back();
          } else if (block.count == 1) {
            block.first_kept = true;
          }
        } else if (block.count == 0) {
          std::vector<ParsedTree> first;
          read_tree_command(cursor, false, texts, cut_name, first);
          block.first = std::move(first.back());
          block.add(block.first.any_length);
        } else {
          block.add(skip_newick_tree(cursor));
        }
        tree_cut = false;
      } else {
        const bool ends = cursor.take_word("end") || cursor.take_word("endblock");
        skip_command(cursor);
        ended = ends;
      }
    }
  } catch (const Refusal& refusal) {
    if (!refusal.text_ended || completed() == 0) throw;
    cursor.at = cursor.end;
  }
  if (!ended) {
    // Kept trees, whether in `trees` or handed to the sink.
    const std::size_t complete_kept = selection.trees_kept() - (tree_cut && cut_tree_kept ? 1 : 0);
    unfinished = unfinished_nexus_warning(cursor.place(), complete_kept, tree_cut, cut_name.view());
  }
  if (!sink) translate_and_number(trees.begin() + static_cast<std::ptrdiff_t>(first_tree), trees.end(), table, block);
}

}  // namespace

bool starts_as_nexus(TextCursor cursor) {
  cursor.skip_blanks();
  return cursor.take_word("#nexus");
}

void read_nexus_trees(TextCursor& cursor, bool keep_comments, TreeSelection& selection, const TreeSink& sink,
                      TextArena& texts, std::vector<ParsedTree>& trees, std::string& unfinished) {
  cursor.skip_blanks();
  cursor.take_word("#nexus");
  // The block being read, named in the warning of a text that stops in it,
  // and the trees completed before it (a TREES block that stops in a tree
  // gives up only when none came before).
  TextSpan block;
  std::size_t complete_trees = 0;
  try {
    while (unfinished.empty()) {
      block = TextSpan{};
      cursor.skip_blanks();
      if (cursor.at_end()) break;
      if (cursor.take_word("begin")) {
        cursor.skip_blanks();
        block = TextCursor(cursor).read_unquoted();
        const bool trees_block = cursor.take_word("trees");
        skip_command(cursor);
        if (trees_block) {
          read_trees_block(cursor, keep_comments, selection, sink, texts, trees, unfinished);
          complete_trees = selection.trees_seen();
        } else {
          skip_block(cursor);
        }
      } else {
        skip_command(cursor);
      }
    }
  } catch (const Refusal& refusal) {
    // Trees complete before a later block that a running analysis is still
    // writing (MrBayes' own block, say) are kept, as the trees of an
    // unfinished TREES block are.
    if (!refusal.text_ended || complete_trees == 0) throw;
    cursor.at = cursor.end;
    unfinished = unfinished_nexus_block_warning(cursor.place(), selection.trees_kept(), block.view());
  }
  if (selection.trees_seen() == 0) stop_nexus_without_trees(cursor.place());
}

}  // namespace dendrokit
