#ifndef DENDROKIT_REFUSALS_H
#define DENDROKIT_REFUSALS_H

// The refusals: input that the library will not take, each raised by one
// named function below so that the messages live in one place and the hot
// loops only hold a call. Each throws a Refusal, which carries a kind (what
// callers branch on), the message (for people) and, for faults in a text,
// the place in it. Nothing here knows R: R's side (registration.cpp) turns a
// Refusal into an R error with its kind and place, and a fuzz target links
// this file as it is.
#include "core/common/text_place.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dendrokit {

// One kind per function below, in the same order.
enum class RefusalKind {
  // Ids the lineage queries refuse.
  node_outside_tree,
  node_added_outside_tree,
  node_unreached,
  node_in_non_tree,
  clade_not_a_tree,
  empty_node_set,
  // Edge rows that form no tree below the root.
  root_in_no_row,
  child_of_several_rows,
  root_is_child,
  rows_form_cycle,
  rows_unreached,
  // Tip sets that the pruning and monophyly queries refuse.
  node_not_a_tip,
  empty_tip_set,
  no_tip_left,
  index_not_a_tree,
  // Newick text.
  text_empty,
  control_byte,
  nul_in_quoted_label,
  nul_in_comment,
  quote_not_closed,
  comment_not_closed,
  length_not_a_number,
  parenthesis_not_closed,
  parenthesis_not_opened,
  comma_or_close_expected,
  semicolon_expected,
  text_ends_in_tree,
  semicolon_missing,
  text_after_last_tree,
  too_many_nodes,
  // Nexus text.
  nexus_command_not_ended,
  nexus_block_not_ended,
  nexus_trees_block_not_ended,
  nexus_without_trees,
  tree_name_without_equals,
  tree_command_not_ended,
  translate_key_missing,
  translate_label_missing,
  translate_key_repeated,
  translate_separator_expected,
  translate_not_ended,
  // What R or memory cannot hold, and the routines' own arguments.
  label_too_long,
  text_too_large,
  file_unreadable,
  edge_list_too_long,
  routine_argument,
  // A sample of trees read from files that no summary can take.
  sample_refused
};

// The kind's name, as R sees it: "node_outside_tree" and so on.
const char* refusal_kind_name(RefusalKind kind);

class Refusal : public std::runtime_error {
public:
  Refusal(RefusalKind kind, const std::string& message, const TextPosition& position = TextPosition(),
          bool text_ended = false)
      : std::runtime_error(message), kind(kind), position(position), text_ended(text_ended) {}
  const RefusalKind kind;
  // Where in the text, for faults in a text; unknown otherwise.
  const TextPosition position;
  // Whether the fault is that the text stops too early (its end reached
  // inside a tree, a quote or a comment): what a file still being written
  // shows.
  const bool text_ended;
};

// R's NA_integer_, an ordinary id here, printed as NA.
constexpr int missing_id = -2147483647 - 1;

// Ids and inputs the lineage queries refuse, the id first in each message.
[[noreturn]] void stop_node_outside_tree(int id);
[[noreturn]] void stop_node_added_outside_tree(int id);
[[noreturn]] void stop_node_unreached(int id);
[[noreturn]] void stop_node_in_non_tree(int id, int repeated_child);
[[noreturn]] void stop_clade_not_a_tree(int id, int repeated_child);
[[noreturn]] void stop_empty_node_set(double position);

// Edge rows that form no tree below the root, the first offending id and
// its rows (counted from 1) in each message.
[[noreturn]] void stop_root_in_no_row(int root);
[[noreturn]] void stop_child_of_several_rows(int id, const std::vector<double>& rows);
[[noreturn]] void stop_root_is_child(int root, const std::vector<double>& rows);
[[noreturn]] void stop_rows_form_cycle(int id, const std::vector<double>& rows);
[[noreturn]] void stop_rows_unreached(int id, int root, const std::vector<double>& rows);

// Tip sets that the pruning and monophyly queries refuse: a node with
// children among the tips, an empty set (its place in a list of sets,
// counted from 1), a result without tips (`dropping`: because every tip is
// dropped), and an index whose edge rows form no tree.
[[noreturn]] void stop_node_not_a_tip(int id);
[[noreturn]] void stop_empty_tip_set(double position);
[[noreturn]] void stop_no_tip_left(bool dropping);
[[noreturn]] void stop_index_not_a_tree();

// Faults of Newick text, each at its place.
[[noreturn]] void stop_text_empty(const TextPlace& place);
[[noreturn]] void stop_control_byte(const TextPlace& place);
[[noreturn]] void stop_nul_in_quoted_label(const TextPlace& place);
[[noreturn]] void stop_nul_in_comment(const TextPlace& place);
[[noreturn]] void stop_quote_not_closed(const TextPlace& place);
// `still_open`: the brackets open when the text ended, the comment's own
// included.
[[noreturn]] void stop_comment_not_closed(const TextPlace& place, std::size_t still_open);
// `text_ended`: only blanks and comments follow the length.
[[noreturn]] void stop_length_not_a_number(const TextPlace& place, std::string_view length, bool text_ended);
[[noreturn]] void stop_parenthesis_not_closed(const TextPlace& place, std::size_t open);
[[noreturn]] void stop_parenthesis_not_opened(const TextPlace& place);
[[noreturn]] void stop_comma_or_close_expected(const TextPlace& place);
[[noreturn]] void stop_semicolon_expected(const TextPlace& place);
[[noreturn]] void stop_text_ends_in_tree(const TextPlace& place, std::size_t open);
[[noreturn]] void stop_semicolon_missing(const TextPlace& place);
// `text_ended`: the text stops in a tree of one node without its ';'.
[[noreturn]] void stop_text_after_last_tree(const TextPlace& place, bool text_ended);
[[noreturn]] void stop_too_many_nodes(const TextPlace& place);

// Faults of Nexus text, each at its place.
[[noreturn]] void stop_nexus_command_not_ended(const TextPlace& place);
[[noreturn]] void stop_nexus_block_not_ended(const TextPlace& place);
[[noreturn]] void stop_nexus_trees_block_not_ended(const TextPlace& place);
[[noreturn]] void stop_nexus_without_trees(const TextPlace& place);
[[noreturn]] void stop_tree_name_without_equals(const TextPlace& place);
[[noreturn]] void stop_tree_command_not_ended(const TextPlace& place);
// `text_ended`: the empty key is a quoted one that the text ends with, which
// more text could make another key ('' followed by 'b' is the key 'b).
[[noreturn]] void stop_translate_key_missing(const TextPlace& place, bool text_ended);
[[noreturn]] void stop_translate_label_missing(const TextPlace& place, std::string_view key);
// `text_ended`: the label after the key ends the text, so more text would
// first find a fault of that label (a quote it opens).
[[noreturn]] void stop_translate_key_repeated(const TextPlace& place, std::string_view key, bool text_ended);
[[noreturn]] void stop_translate_separator_expected(const TextPlace& place);
[[noreturn]] void stop_translate_not_ended(const TextPlace& place);

// What R or memory cannot hold, and routine arguments of the wrong type or
// size (`message` names the argument and what it must be).
[[noreturn]] void stop_label_too_long(double bytes);
[[noreturn]] void stop_text_too_large(double bytes);
// A file that the native reader cannot open or read, with the system's reason.
[[noreturn]] void stop_file_unreadable(const std::string& path, const std::string& reason);
[[noreturn]] void stop_edge_list_too_long(double rows);
[[noreturn]] void stop_routine_argument(const std::string& message);
// A file sample that leaves no tree, or a tree of it that the summaries
// cannot take (tips that differ, no lengths), said by `message`.
[[noreturn]] void stop_sample_refused(const std::string& message);

// The warning of a Nexus text whose TREES block stops before its END (a run
// still going): where it stops, how many trees it completes and whether a
// last tree, named `cut_name`, was cut short and left out.
std::string unfinished_nexus_warning(const TextPlace& place, std::size_t complete_trees, bool tree_cut,
                                     std::string_view cut_name);

// The warning of a Nexus text that stops after complete trees, inside a
// later block (named `block`; a running analysis leaves its own block
// unfinished) or command (`block` empty): where it stops and how many trees
// it completes.
std::string unfinished_nexus_block_warning(const TextPlace& place, std::size_t complete_trees,
                                           std::string_view block);

}  // namespace dendrokit

#endif
