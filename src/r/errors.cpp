/*
 * Raises the failures of the tree code as C++ exceptions, so a call here does not return and the
 * caller's destructors run as the stack unwinds. Most go through Rcpp::stop, which fills the
 * placeholders of a printf-like text; a few throw a more specific class, which code that catches
 * by class can tell apart.
 */
#include "core/common/errors.h"

#include <Rcpp.h>

#include <stdexcept>
#include <string>

namespace dendrokit {

void stop_from_not_found(int from) { Rcpp::stop("Node 'from' (%d) not found in tree structure", from); }

void stop_to_not_found(int to) { Rcpp::stop("Node 'to' (%d) not found in tree structure", to); }

void stop_no_parent_ascending_from(int id) {
  Rcpp::stop("unexpected dev error 2541: Reached node with no parent while ascending 'from' (node %d)", id);
}

void stop_no_parent_ascending_to(int id) {
  Rcpp::stop("unexpected dev error 2542: Reached node with no parent while ascending 'to' (node %d)", id);
}

void stop_nodepath_not_converging() { Rcpp::stop("unexpected dev error 2543: nodepath failed to converge"); }

void stop_root_without_convergence() { Rcpp::stop("unexpected dev error 2544: Reached root without convergence"); }

// The standard exception with which std::vector::reserve refuses an oversized request; it is no
// Rcpp::exception.
void stop_negative_reservation() { throw std::length_error("vector::reserve"); }

void stop_not_a_tree_index() { Rcpp::stop("external pointer is not a tree index made by dendrokit"); }

// The node on the cycle comes first here but second in stop_subtree_cycle; both arguments are int,
// so swapping them compiles and misreports.
void stop_edge_cycle(int on_cycle, int root) {
  Rcpp::stop("edge matrix has a cycle through node %d, reachable from root %d", on_cycle, root);
}

void stop_parent_cycle(int node1, int node2) {
  Rcpp::stop("nodes %d and %d have no common ancestor: their parent links form a cycle", node1, node2);
}

void stop_subtree_cycle(int node, int on_cycle) {
  Rcpp::stop("subtree of node %d has a cycle through node %d", node, on_cycle);
}

// The counts are doubles so that they can pass the int range: 3e9 ids print as 3000000000, while
// 1e15, infinity or NaN fail the comparison and give the worded size.
void stop_subtree_too_large(int node, double ids, double limit, int reached_twice) {
  // Exact up to 2^53; past that (or once the count overflows), the size
  // matters, not its digits.
  const std::string size = ids < 1e15 ? tfm::format("%.0f", ids) : std::string("more than 2^31");
  // Repeats multiply down the tree: with each edge row doubled, a node ten levels down is listed
  // 2^10 = 1024 times, so few rows can pass the limit.
  Rcpp::stop("the descendants of node %d would be %s ids, more than the %.0f this index allows: node %d is reached "
             "through more than one edge row (a repeated row or a second parent), and the walk lists its subtree "
             "once per path",
             node, size, limit, reached_twice);
}

void stop_edge_length_count(double lengths, double rows) {
  Rcpp::stop("%.0f edge lengths for %.0f edge rows: expected one per row", lengths, rows);
}

void stop_edge_columns(int columns) {
  Rcpp::stop("the edge matrix has %d column(s): expected a parent and a child column", columns);
}

void stop_not_a_list(const char* type) { throw Rcpp::not_compatible("Expecting a list: [type=%s].", type); }

void stop_not_text(const char* type) {
  throw Rcpp::not_compatible("Not compatible with requested type: [type=%s; target=character].", type);
}

void stop_not_double(const char* type) {
  throw Rcpp::not_compatible("Not compatible with requested type: [type=%s; target=double].", type);
}

// Equal neighbours fit the rule: for 5 tips, 0 2 2 5 has an empty middle part.
void stop_community_starts() { Rcpp::stop("`starts` must cut the tips from 0 to their count without decreasing"); }
void stop_community_weights() { Rcpp::stop("`weights` must hold one weight per tip"); }
void stop_measure_flags() { Rcpp::stop("`measures` must hold 5 flags"); }
void stop_draw_count() { Rcpp::stop("`runs` must be a count of draws"); }
void stop_tip_names() { Rcpp::stop("`names` must be NULL or one text per tip"); }
void stop_richness_beyond_tips() { Rcpp::stop("a richness must lie between 0 and the number of tips"); }

void stop_not_a_matrix() { throw Rcpp::not_a_matrix(); }

void stop_not_a_label_table() { Rcpp::stop("external pointer is not a label table made by dendrokit"); }

void stop_no_loaded_library() { Rcpp::stop("`library` must be the path of a loaded native library"); }

}  // namespace dendrokit
