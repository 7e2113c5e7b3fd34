/*
 * Words each failure and throws it as one of four exception types. Refusals of ids, node sets and
 * edge rows go out as QueryError, whose kind `refusal_kind_name` turns into the string that R's
 * side branches on. Wrong argument types become Rcpp::not_compatible, the failed reservation a
 * std::length_error, and the rest go through Rcpp::stop, with a message but no kind. The two text
 * helpers serve the QueryError messages, where an id may be NA and a list of rows may be long.
 */
#include "errors.h"

#include <Rcpp.h>

#include <stdexcept>
#include <string>

namespace dendrokit {

// The names are literals in a static array, so the pointer given stays valid after the call.
const char* refusal_kind_name(RefusalKind kind) {
  // In the order of the enumeration.
  static const char* const names[] = {"node_outside_tree",   "node_added_outside_tree", "node_unreached",
                                      "node_in_non_tree",    "clade_not_a_tree",        "empty_node_set",
                                      "missing_edge_length", "root_in_no_row",          "child_of_several_rows",
                                      "root_is_child",       "rows_form_cycle",         "rows_unreached"};
  // The kind's number is the index, so a kind added to the enumeration needs its name at the same
  // position in the list.
  return names[static_cast<int>(kind)];
}

namespace {

// An id as R prints it: NA for the NA id.
std::string id_text(int id) { return id == NA_INTEGER ? "NA" : tfm::format("%d", id); }

// "row 3", or "rows 2, 5, 9", the first five and "..." after them.
std::string rows_text(const std::vector<double>& rows) {
  // Six rows, 1 to 6, give "rows 1, 2, 3, 4, 5, ...", so a message stays short however many rows
  // are at fault.
  std::string text = rows.size() == 1 ? "row" : "rows";
  for (std::size_t position = 0; position < rows.size() && position < 5; ++position) {
    // Row numbers come as doubles; "%.0f" prints them without a decimal point or an exponent.
    text += tfm::format("%s %.0f", position == 0 ? "" : ",", rows[position]);
  }
  if (rows.size() > 5) text += ", ...";
  return text;
}

}  // namespace

void stop_from_not_found(int from) { Rcpp::stop("Node 'from' (%d) not found in tree structure", from); }

void stop_to_not_found(int to) { Rcpp::stop("Node 'to' (%d) not found in tree structure", to); }

// The number in the text tells this climb from the one out of 'to', which has its own.
void stop_no_parent_ascending_from(int id) {
  Rcpp::stop("unexpected dev error 2541: Reached node with no parent while ascending 'from' (node %d)", id);
}

void stop_no_parent_ascending_to(int id) {
  Rcpp::stop("unexpected dev error 2542: Reached node with no parent while ascending 'to' (node %d)", id);
}

void stop_nodepath_not_converging() { Rcpp::stop("unexpected dev error 2543: nodepath failed to converge"); }

void stop_root_without_convergence() { Rcpp::stop("unexpected dev error 2544: Reached root without convergence"); }

// The type is the one the standard has a vector's reserve throw for a size it cannot hold, so a
// handler for that catches this too.
void stop_negative_reservation() { throw std::length_error("vector::reserve"); }

void stop_not_a_tree_index() { Rcpp::stop("external pointer is not a tree index made by dendrokit"); }

void stop_edge_cycle(int on_cycle, int root) {
  Rcpp::stop("edge matrix has a cycle through node %d, reachable from root %d", on_cycle, root);
}

void stop_parent_cycle(int node1, int node2) {
  Rcpp::stop("nodes %d and %d have no common ancestor: their parent links form a cycle", node1, node2);
}

void stop_subtree_cycle(int node, int on_cycle) {
  Rcpp::stop("subtree of node %d has a cycle through node %d", node, on_cycle);
}

// `ids` is a double so that a count past the int range still arrives: 3e9 prints as 3000000000,
// while 1e15 and above, infinity included, get the words instead of digits.
void stop_subtree_too_large(int node, double ids, double limit, int reached_twice) {
  // Exact up to 2^53; past that (or once the count overflows), the size
  // matters, not its digits.
  const std::string size = ids < 1e15 ? tfm::format("%.0f", ids) : std::string("more than 2^31");
  Rcpp::stop("the descendants of node %d would be %s ids, more than the %.0f this index allows: node %d is reached "
             "through more than one edge row (a repeated row or a second parent), and the walk lists its subtree "
             "once per path",
             node, size, limit, reached_twice);
}

// Goes through `id_text`, so that a missing id reads "node NA" and not as the integer that stands
// for NA.
void stop_node_outside_tree(int id) {
  throw QueryError(RefusalKind::node_outside_tree, tfm::format("node %s is not in the tree", id_text(id)));
}

// A kind of its own, so that R's side can tell an id the index gained from a query from one it
// never held.
void stop_node_added_outside_tree(int id) {
  throw QueryError(
      RefusalKind::node_added_outside_tree,
      tfm::format(
          "node %s is not in the tree: an earlier common_ancestor() call added it to the index, above the root",
          id_text(id)));
}

void stop_node_unreached(int id) {
  throw QueryError(RefusalKind::node_unreached,
                   tfm::format("node %s is not in the tree: the root does not reach it", id_text(id)));
}

// The id asked about comes first, then the child that spoils the index; the two can differ, as the
// fault need not lie near the id.
void stop_node_in_non_tree(int id, int repeated_child) {
  throw QueryError(RefusalKind::node_in_non_tree,
                   tfm::format("node %s cannot be placed: the index is not a tree, as node %s is the child of more "
                               "than one edge row",
                               id_text(id), id_text(repeated_child)));
}

// Narrower than the refusal above: the repeated child lies in the clade of `id` itself.
void stop_clade_not_a_tree(int id, int repeated_child) {
  throw QueryError(RefusalKind::clade_not_a_tree,
                   tfm::format("the clade of node %s is not a tree: node %s in it is the child of more than one edge "
                               "row",
                               id_text(id), id_text(repeated_child)));
}

void stop_empty_node_set(double position) {
  throw QueryError(RefusalKind::empty_node_set,
                   tfm::format("node set %.0f is empty: a common ancestor needs at least one node", position));
}

// The row comes first in the arguments, but the child leads the message.
void stop_missing_edge_length(double row, int child) {
  throw QueryError(RefusalKind::missing_edge_length,
                   tfm::format("node %s has no length: edge row %.0f has a missing edge length", id_text(child), row));
}

void stop_root_in_no_row(int root) {
  throw QueryError(
      RefusalKind::root_in_no_row,
      tfm::format("the edge rows form no tree below the root: the root %s is in no edge row", id_text(root)));
}

// With id 7 and rows 2 and 5 the message ends "node 7 is the child of more than one edge row (rows
// 2, 5)".
void stop_child_of_several_rows(int id, const std::vector<double>& rows) {
  throw QueryError(RefusalKind::child_of_several_rows,
                   tfm::format("the edge rows form no tree: node %s is the child of more than one edge row (%s)",
                               id_text(id), rows_text(rows)));
}

// `rows_text` brings its own "row" or "rows", so the format stops at "edge": a single row 3 reads
// "the child of edge row 3".
void stop_root_is_child(int root, const std::vector<double>& rows) {
  throw QueryError(RefusalKind::root_is_child,
                   tfm::format("the edge rows form no tree below the root: the root %s is the child of edge %s",
                               id_text(root), rows_text(rows)));
}

// The cycle check passes the rows in ascending order, not in the order of the climb.
void stop_rows_form_cycle(int id, const std::vector<double>& rows) {
  throw QueryError(RefusalKind::rows_form_cycle,
                   tfm::format("the edge rows form no tree: they have a cycle through node %s (edge %s)", id_text(id),
                               rows_text(rows)));
}

// `id` is the top of a part cut off from the root, and `rows` are those with it as parent, not as
// child.
void stop_rows_unreached(int id, int root, const std::vector<double>& rows) {
  throw QueryError(RefusalKind::rows_unreached,
                   tfm::format("the edge rows form no tree below the root: the root %s does not reach node %s, the "
                               "parent of edge %s",
                               id_text(root), id_text(id), rows_text(rows)));
}

// Both counts are doubles, which hold lengths beyond the int range exactly.
void stop_edge_length_count(double lengths, double rows) {
  Rcpp::stop("%.0f edge lengths for %.0f edge rows: expected one per row", lengths, rows);
}

void stop_edge_columns(int columns) {
  Rcpp::stop("the edge matrix has %d column(s): expected a parent and a child column", columns);
}

// The type arrives as its name in text, so the caller looks it up before the call.
void stop_not_a_list(const char* type) { throw Rcpp::not_compatible("Expecting a list: [type=%s].", type); }

void stop_not_text(const char* type) {
  throw Rcpp::not_compatible("Not compatible with requested type: [type=%s; target=character].", type);
}

void stop_not_double(const char* type) {
  throw Rcpp::not_compatible("Not compatible with requested type: [type=%s; target=double].", type);
}

void stop_not_a_label_table() { Rcpp::stop("external pointer is not a label table made by dendrokit"); }

void stop_no_loaded_library() { Rcpp::stop("`library` must be the path of a loaded native library"); }

}  // namespace dendrokit
