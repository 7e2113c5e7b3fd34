/*
 * Words every refusal and throws it as a Refusal with its kind, so that callers can tell refusals
 * apart without parsing messages. Each stop function builds its message and hands it to one of two
 * throwers: refuse() for faults of ids, rows or whole inputs, refuse_at() for faults at a place in
 * a text, which adds the position and whether the text merely stopped too early. The two functions
 * at the end throw nothing: they return the wording of warnings for Nexus texts that break off
 * after their trees.
 */
#include "core/common/refusals.h"

#include <cstdarg>
#include <cstdio>

namespace dendrokit {

// The kind's number is the index into the table, so a new kind needs its name at the same position
// as in the enumeration. The names are static, and the pointer stays valid for good.
const char* refusal_kind_name(RefusalKind kind) {
  // In the order of the enumeration.
  static const char* const names[] = {
      "node_outside_tree",       "node_added_outside_tree",
      "node_unreached",          "node_in_non_tree",
      "clade_not_a_tree",        "empty_node_set",
      "root_in_no_row",
      "child_of_several_rows",   "root_is_child",
      "rows_form_cycle",         "rows_unreached",
      "node_not_a_tip",          "empty_tip_set",
      "no_tip_left",             "index_not_a_tree",
      "text_empty",              "control_byte",
      "nul_in_quoted_label",     "nul_in_comment",
      "quote_not_closed",        "comment_not_closed",
      "length_not_a_number",     "parenthesis_not_closed",
      "parenthesis_not_opened",  "comma_or_close_expected",
      "semicolon_expected",      "text_ends_in_tree",
      "semicolon_missing",       "text_after_last_tree",
      "too_many_nodes",          "nexus_command_not_ended",
      "nexus_block_not_ended",   "nexus_trees_block_not_ended",
      "nexus_without_trees",     "tree_name_without_equals",
      "tree_command_not_ended",  "translate_key_missing",
      "translate_label_missing", "translate_key_repeated",
      "translate_separator_expected", "translate_not_ended",
      "label_too_long",          "text_too_large",
      "file_unreadable",         "edge_list_too_long",      "routine_argument",
      "sample_refused"};
  // This compares counts only: two names in swapped order would still compile. It also takes
  // sample_refused to be the last kind, so a kind added after it has to take its place here.
  static_assert(sizeof names / sizeof names[0] == static_cast<std::size_t>(RefusalKind::sample_refused) + 1,
                "one name per kind");
  return names[static_cast<int>(kind)];
}

namespace {

// printf's formatting into a string, for messages.
__attribute__((format(printf, 1, 2))) std::string formatted(const char* format, ...) {
  // Formats twice: the first pass only measures, the second writes into a string of that size. A
  // va_list cannot be read again once vsnprintf() has used it, so the copy is made before the
  // first pass.
  va_list arguments;
  va_start(arguments, format);
  va_list again;
  va_copy(again, arguments);
  // With no buffer and size 0, vsnprintf() writes nothing and returns the length without the
  // closing NUL, or a negative number on failure, which becomes an empty text below.
  const int size = std::vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  // The size includes the closing NUL, which lands on the string's own terminator: a text of 2
  // characters is written with size 3. Passing the bare size would cut off the last character.
  std::vsnprintf(&text[0], text.size() + 1, format, again);
  va_end(again);
  return text;
}

// An id as R prints it: NA for the NA id.
std::string id_text(int id) { return id == missing_id ? "NA" : std::to_string(id); }

// "row 3", or "rows 2, 5, 9", the first five and "..." after them.
std::string rows_text(const std::vector<double>& rows) {
  // An empty list would read as a bare "rows". Six rows, 1 to 6, give "rows 1, 2, 3, 4, 5, ...".
  std::string text = rows.size() == 1 ? "row" : "rows";
  for (std::size_t position = 0; position < rows.size() && position < 5; ++position) {
    // The format brings the blank and the argument the comma, so the first number follows the word
    // "row" or "rows" with a blank alone.
    text += formatted("%s %.0f", position == 0 ? "" : ",", rows[position]);
  }
  if (rows.size() > 5) text += ", ...";
  return text;
}

// Takes a finished message, not a format, so percent signs in it are kept as they stand.
[[noreturn]] void refuse(RefusalKind kind, const std::string& message) { throw Refusal(kind, message); }

// A fault at a place of a text: the message, then where. A fault at the end
// of the text is one of a text that stops too early.
[[noreturn]] void refuse_at(RefusalKind kind, const TextPlace& place, const std::string& message,
                            bool text_ended = false) {
  // The position is worked out only once a refusal is certain, and serves both the wording and the
  // exception, so the two cannot disagree.
  const TextPosition position = position_of(place);
  // A place at the very end sets text_ended even where the caller passed nothing. Callers pass
  // true themselves when the fault is reported at an earlier place although the text ran out. The
  // flag matters to a reader of streams: a refusal without it counts as final, whatever text
  // follows.
  throw Refusal(kind, message + describe(place, position), position, text_ended || place.at == place.end);
}

}  // namespace

void stop_node_outside_tree(int id) {
  // The string from id_text() is a temporary that lives until the whole call is done, so its
  // c_str() holds while formatted() reads it. Keeping that pointer in a variable for a later
  // statement would leave it dangling.
  refuse(RefusalKind::node_outside_tree, formatted("node %s is not in the tree", id_text(id).c_str()));
}

// Has a kind of its own because the id can be found in the index, though it is no node of the
// tree.
void stop_node_added_outside_tree(int id) {
  refuse(RefusalKind::node_added_outside_tree,
         formatted("node %s is not in the tree: an earlier common_ancestor() call added it to the index, above the "
                   "root",
                   id_text(id).c_str()));
}

void stop_node_unreached(int id) {
  refuse(RefusalKind::node_unreached,
         formatted("node %s is not in the tree: the root does not reach it", id_text(id).c_str()));
}

// `id` is the node asked for; `repeated_child` is the evidence that the index is no tree, and may
// lie anywhere in it.
void stop_node_in_non_tree(int id, int repeated_child) {
  refuse(RefusalKind::node_in_non_tree,
         formatted("node %s cannot be placed: the index is not a tree, as node %s is the child of more than one "
                   "edge row",
                   id_text(id).c_str(), id_text(repeated_child).c_str()));
}

// Narrower than stop_node_in_non_tree(): here the repeated child lies within the clade asked for.
void stop_clade_not_a_tree(int id, int repeated_child) {
  refuse(RefusalKind::clade_not_a_tree,
         formatted("the clade of node %s is not a tree: node %s in it is the child of more than one edge row",
                   id_text(id).c_str(), id_text(repeated_child).c_str()));
}

// Positions, row numbers and byte counts arrive as doubles, and "%.0f" prints them without
// decimals or exponent, exact up to 2^53.
void stop_empty_node_set(double position) {
  refuse(RefusalKind::empty_node_set,
         formatted("node set %.0f is empty: a common ancestor needs at least one node", position));
}

void stop_root_in_no_row(int root) {
  refuse(RefusalKind::root_in_no_row,
         formatted("the edge rows form no tree below the root: the root %s is in no edge row", id_text(root).c_str()));
}

void stop_child_of_several_rows(int id, const std::vector<double>& rows) {
  refuse(RefusalKind::child_of_several_rows,
         formatted("the edge rows form no tree: node %s is the child of more than one edge row (%s)",
                   id_text(id).c_str(), rows_text(rows).c_str()));
}

// rows_text() supplies the word "row" or "rows" after "edge": root 5 with the single row 3 reads
// "the root 5 is the child of edge row 3".
void stop_root_is_child(int root, const std::vector<double>& rows) {
  refuse(RefusalKind::root_is_child,
         formatted("the edge rows form no tree below the root: the root %s is the child of edge %s",
                   id_text(root).c_str(), rows_text(rows).c_str()));
}

void stop_rows_form_cycle(int id, const std::vector<double>& rows) {
  refuse(RefusalKind::rows_form_cycle,
         formatted("the edge rows form no tree: they have a cycle through node %s (edge %s)", id_text(id).c_str(),
                   rows_text(rows).c_str()));
}

// The message names the root first, so the format's arguments come in another order than the
// parameters. Node 9, root 5 and rows 2 and 4 read "the root 5 does not reach node 9, the parent
// of edge rows 2, 4". Both ids are ints, and the compiler would not notice a swap.
void stop_rows_unreached(int id, int root, const std::vector<double>& rows) {
  refuse(RefusalKind::rows_unreached,
         formatted("the edge rows form no tree below the root: the root %s does not reach node %s, the parent of "
                   "edge %s",
                   id_text(root).c_str(), id_text(id).c_str(), rows_text(rows).c_str()));
}

void stop_node_not_a_tip(int id) {
  refuse(RefusalKind::node_not_a_tip, formatted("node %s is not a tip: it has children", id_text(id).c_str()));
}

void stop_empty_tip_set(double position) {
  refuse(RefusalKind::empty_tip_set, formatted("tip set %.0f is empty", position));
}

// Both wordings share one kind: the flag only fits the message to whether the call named tips to
// drop or tips to keep.
void stop_no_tip_left(bool dropping) {
  refuse(RefusalKind::no_tip_left, dropping ? "every tip would be dropped: a tree needs at least one"
                                            : "no tip to keep: a tree needs at least one");
}

void stop_index_not_a_tree() {
  refuse(RefusalKind::index_not_a_tree,
         "the index is not a tree: its edge rows, indexed with check = FALSE, form none, so it has no subtrees to "
         "take");
}

void stop_text_empty(const TextPlace& place) {
  refuse_at(RefusalKind::text_empty, place, "empty input: the text holds no tree");
}

// Reads the byte at the place, which must therefore lie before the end of the text. The cast
// through unsigned char keeps a negative char from being widened with its sign: byte 0xff would
// otherwise print as 0xffffffff.
void stop_control_byte(const TextPlace& place) {
  refuse_at(RefusalKind::control_byte, place,
            formatted("control byte 0x%02x: the input is no tree text (a binary file?)",
                      static_cast<unsigned>(static_cast<unsigned char>(*place.at))));
}

void stop_nul_in_quoted_label(const TextPlace& place) {
  refuse_at(RefusalKind::nul_in_quoted_label, place, "a NUL byte inside a quoted label: the input is no tree text");
}

void stop_nul_in_comment(const TextPlace& place) {
  refuse_at(RefusalKind::nul_in_comment, place, "a NUL byte inside a comment: the input is no tree text");
}

// Passes true outright, because the closing quote could still come with more text wherever the
// place points.
void stop_quote_not_closed(const TextPlace& place) {
  refuse_at(RefusalKind::quote_not_closed, place, "a label opened by a single quote is never closed", true);
}

// `still_open` counts the outermost comment too, which the message has already named: 3 adds "2
// '[' inside it", and 1 adds nothing.
void stop_comment_not_closed(const TextPlace& place, std::size_t still_open) {
  std::string message = "a comment opened by '[' is never closed by ']'";
  if (still_open > 1) {
    message += formatted(" (comments nest: %.0f '[' inside it are not closed either)",
                         static_cast<double>(still_open - 1));
  }
  refuse_at(RefusalKind::comment_not_closed, place, message, true);
}

// The caller has to say whether the text ended within the length, as the place alone may not show
// it: "1e" at the end of a text could still grow into "1e5".
void stop_length_not_a_number(const TextPlace& place, std::string_view length, bool text_ended) {
  refuse_at(RefusalKind::length_not_a_number, place, "the length " + shown(length) + " is not a number", text_ended);
}

// `open` is the number of parentheses left over at the ';', 1 for "((a,b);". The ';' has already
// ended the tree, so more text cannot mend this.
void stop_parenthesis_not_closed(const TextPlace& place, std::size_t open) {
  refuse_at(RefusalKind::parenthesis_not_closed, place,
            formatted("unbalanced parentheses: ';' ends the tree with %.0f '(' not closed",
                      static_cast<double>(open)));
}

void stop_parenthesis_not_opened(const TextPlace& place) {
  refuse_at(RefusalKind::parenthesis_not_opened, place, "unbalanced parentheses: ')' closes more than was opened");
}

void stop_comma_or_close_expected(const TextPlace& place) {
  refuse_at(RefusalKind::comma_or_close_expected, place, "expected ',' or ')' after a node");
}

void stop_semicolon_expected(const TextPlace& place) {
  refuse_at(RefusalKind::semicolon_expected, place, "expected ';' after the root");
}

// Differs from stop_parenthesis_not_closed() in that no ';' was met. No flag is passed, so the
// place must be the end of the text for the refusal to count as one that more text can mend.
void stop_text_ends_in_tree(const TextPlace& place, std::size_t open) {
  refuse_at(RefusalKind::text_ends_in_tree, place,
            formatted("the text ends inside a tree, with %.0f '(' not closed and no ';'", static_cast<double>(open)));
}

void stop_semicolon_missing(const TextPlace& place) {
  refuse_at(RefusalKind::semicolon_missing, place, "missing ';' at the end of the tree");
}

void stop_text_after_last_tree(const TextPlace& place, bool text_ended) {
  refuse_at(RefusalKind::text_after_last_tree, place, "text after the last ';' is no tree", text_ended);
}

// Tips and inner nodes share one numbering, which ends at 2^31 - 1, the largest integer in R.
void stop_too_many_nodes(const TextPlace& place) {
  refuse_at(RefusalKind::too_many_nodes, place, "the tree has more nodes than R's integer ids can number");
}

// As for the other refusals worded "the Nexus text ends inside", text_ended follows from the place
// alone: one before the end would make the refusal look final.
void stop_nexus_command_not_ended(const TextPlace& place) {
  refuse_at(RefusalKind::nexus_command_not_ended, place, "the Nexus text ends inside a command, before its ';'");
}

void stop_nexus_block_not_ended(const TextPlace& place) {
  refuse_at(RefusalKind::nexus_block_not_ended, place, "the Nexus text ends inside a block, before its END;");
}

// Only for a block without a complete tree. Where some trees are complete,
// unfinished_nexus_warning() has the wording for keeping them.
void stop_nexus_trees_block_not_ended(const TextPlace& place) {
  refuse_at(RefusalKind::nexus_trees_block_not_ended, place,
            "the Nexus text ends inside the TREES block, before its END; and before any tree is complete");
}

void stop_nexus_without_trees(const TextPlace& place) {
  refuse_at(RefusalKind::nexus_without_trees, place, "the Nexus text has no tree in a TREES block");
}

void stop_tree_name_without_equals(const TextPlace& place) {
  refuse_at(RefusalKind::tree_name_without_equals, place, "expected '=' after the tree's name");
}

void stop_tree_command_not_ended(const TextPlace& place) {
  refuse_at(RefusalKind::tree_command_not_ended, place, "the Nexus text ends inside a TREE command");
}

void stop_translate_key_missing(const TextPlace& place, bool text_ended) {
  refuse_at(RefusalKind::translate_key_missing, place, "expected a key of the TRANSLATE table", text_ended);
}

void stop_translate_label_missing(const TextPlace& place, std::string_view key) {
  refuse_at(RefusalKind::translate_label_missing, place,
            "the key " + shown(key) + " of the TRANSLATE table has no label");
}

// A key at the end of the text may itself be cut short: a second "1" could turn out to be "12"
// once more text arrives, hence the flag from the caller.
void stop_translate_key_repeated(const TextPlace& place, std::string_view key, bool text_ended) {
  refuse_at(RefusalKind::translate_key_repeated, place,
            "the key " + shown(key) + " stands twice in the TRANSLATE table", text_ended);
}

void stop_translate_separator_expected(const TextPlace& place) {
  refuse_at(RefusalKind::translate_separator_expected, place,
            "expected ',' or ';' after a pair of the TRANSLATE table");
}

void stop_translate_not_ended(const TextPlace& place) {
  refuse_at(RefusalKind::translate_not_ended, place, "the Nexus text ends inside TRANSLATE, before its ';'");
}

void stop_label_too_long(double bytes) {
  refuse(RefusalKind::label_too_long,
         formatted("a label of %.0f bytes is longer than R's strings can be (2^31 - 1 bytes)", bytes));
}

void stop_text_too_large(double bytes) {
  refuse(RefusalKind::text_too_large,
         formatted("not enough memory to read the trees of a text of %.0f bytes", bytes));
}

// Joined with + rather than formatted, so the path and the system's reason may hold any
// characters.
void stop_file_unreadable(const std::string& path, const std::string& reason) {
  refuse(RefusalKind::file_unreadable, "cannot read `file`: \"" + path + "\": " + reason);
}

void stop_edge_list_too_long(double rows) {
  refuse(RefusalKind::edge_list_too_long,
         formatted("the edge list has %.0f rows, more than the walk can number", rows));
}

// The caller words the whole message; this function adds only the kind.
void stop_routine_argument(const std::string& message) { refuse(RefusalKind::routine_argument, message); }

void stop_sample_refused(const std::string& message) { refuse(RefusalKind::sample_refused, message); }

namespace {

// "read as an unfinished file, its 2 complete trees kept".
std::string kept_trees(std::size_t complete_trees) {
  // Only a count of exactly 1 takes the singular: "its 1 complete tree kept", but "its 0 complete
  // trees kept".
  return formatted("read as an unfinished file, its %.0f complete tree%s kept", static_cast<double>(complete_trees),
                   complete_trees == 1 ? "" : "s");
}

}  // namespace

// Returns the warning and leaves raising it to the caller, since the trees read so far are kept.
// `cut_name` is read only when `tree_cut` is true, so it may be empty otherwise.
std::string unfinished_nexus_warning(const TextPlace& place, std::size_t complete_trees, bool tree_cut,
                                     std::string_view cut_name) {
  std::string message = "the Nexus text stops before the END; of its TREES block: " + kept_trees(complete_trees);
  if (tree_cut) message += "; the tree " + shown(cut_name) + ", cut short, is left out";
  // The description is appended without a blank, as in refuse_at(), so describe() has to bring its
  // own separator. A change to how it begins shows in both.
  return message + "; the text stops" + describe(place, position_of(place));
}

// For a text that breaks off after its trees rather than among them. An empty `block` means that
// the text stopped inside a command, with no block to name.
std::string unfinished_nexus_block_warning(const TextPlace& place, std::size_t complete_trees,
                                           std::string_view block) {
  const std::string where =
      block.empty() ? "inside a command after its trees" : "before the END; of its block " + shown(block);
  return "the Nexus text stops " + where + ": " + kept_trees(complete_trees) + "; the text stops" +
         describe(place, position_of(place));
}

}  // namespace dendrokit
