#ifndef DENDROKIT_ERRORS_H
#define DENDROKIT_ERRORS_H

// Every failure the package raises itself, one function each, so that the
// messages that callers match on live in one place and the hot loops only
// hold a call. Each throws an exception that the call routine's frame turns
// into an R error; none returns.
#include <stdexcept>
#include <string>
#include <vector>

namespace dendrokit {

// The refusals of an id, a node set or edge rows that form no tree, one kind
// per error function below (in the same order). The kind is what R's side
// branches on; the message is for people.
enum class RefusalKind {
  node_outside_tree,
  node_added_outside_tree,
  node_unreached,
  node_in_non_tree,
  clade_not_a_tree,
  empty_node_set,
  missing_edge_length,
  root_in_no_row,
  child_of_several_rows,
  root_is_child,
  rows_form_cycle,
  rows_unreached
};

class QueryError : public std::runtime_error {
public:
  QueryError(RefusalKind kind, const std::string& message) : std::runtime_error(message), kind(kind) {}
  const RefusalKind kind;
};

// The kind's name, as R sees it: "node_outside_tree" and so on.
const char* refusal_kind_name(RefusalKind kind);

// Messages of the node-path query, matched on by callers.
[[noreturn]] void stop_from_not_found(int from);
[[noreturn]] void stop_to_not_found(int to);
[[noreturn]] void stop_no_parent_ascending_from(int id);
[[noreturn]] void stop_no_parent_ascending_to(int id);
[[noreturn]] void stop_nodepath_not_converging();
[[noreturn]] void stop_root_without_convergence();

// The non-descendant query's failed reservation, a std::length_error.
[[noreturn]] void stop_negative_reservation();

// Handles that cannot be opened.
[[noreturn]] void stop_not_a_tree_index();

// Inputs that would make a walk or a climb run without end, or beyond any
// result R could hold.
[[noreturn]] void stop_edge_cycle(int on_cycle, int root);
[[noreturn]] void stop_parent_cycle(int node1, int node2);
[[noreturn]] void stop_subtree_cycle(int node, int on_cycle);
[[noreturn]] void stop_subtree_too_large(int node, double ids, double limit, int reached_twice);

// Ids and inputs the lineage queries refuse (QueryError, of the RefusalKind
// of the same name), the id first in each message.
[[noreturn]] void stop_node_outside_tree(int id);
[[noreturn]] void stop_node_added_outside_tree(int id);
[[noreturn]] void stop_node_unreached(int id);
[[noreturn]] void stop_node_in_non_tree(int id, int repeated_child);
[[noreturn]] void stop_clade_not_a_tree(int id, int repeated_child);
[[noreturn]] void stop_empty_node_set(double position);
[[noreturn]] void stop_missing_edge_length(double row, int child);

// Edge rows that form no tree below the root (QueryError), the first
// offending id and its rows (counted from 1) in each message.
[[noreturn]] void stop_root_in_no_row(int root);
[[noreturn]] void stop_child_of_several_rows(int id, const std::vector<double>& rows);
[[noreturn]] void stop_root_is_child(int root, const std::vector<double>& rows);
[[noreturn]] void stop_rows_form_cycle(int id, const std::vector<double>& rows);
[[noreturn]] void stop_rows_unreached(int id, int root, const std::vector<double>& rows);

// Edge lengths that do not match the edge rows: a fault of the caller, not
// of the ids.
[[noreturn]] void stop_edge_length_count(double lengths, double rows);
[[noreturn]] void stop_edge_columns(int columns);

// Arguments of the wrong type, as Rcpp::not_compatible: node sets that are
// not a list, labels and texts that are not character vectors, ids that are
// not doubles where doubles are checked.
[[noreturn]] void stop_not_a_list(const char* type);
[[noreturn]] void stop_not_text(const char* type);
[[noreturn]] void stop_not_double(const char* type);

// Label tables that cannot be opened: another external pointer.
[[noreturn]] void stop_not_a_label_table();

// The class of label vectors registered with something that is not the path
// of a loaded native library.
[[noreturn]] void stop_no_loaded_library();

}  // namespace dendrokit

#endif
