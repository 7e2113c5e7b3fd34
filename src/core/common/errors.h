#ifndef DENDROKIT_ERRORS_H
#define DENDROKIT_ERRORS_H

// The failures the package raises as Rcpp's exceptions, one function each,
// so that the messages that callers match on live in one place and the hot
// loops only hold a call. Each throws an exception that the call routine's
// frame turns into an R error; none returns. The refusals, which carry a
// kind to R, are in refusals.h, included here for the queries that raise
// both.
#include "core/common/refusals.h"

#include <stdexcept>
#include <string>

namespace dendrokit {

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
// A vector without dimensions where a matrix is needed, as Rcpp::not_a_matrix.
[[noreturn]] void stop_not_a_matrix();

// The arguments of the diversity routines that their R functions always
// pass well formed: the cut of the communities, their weights, the flags
// of the measures, a count of draws, a richness no tree can draw.
[[noreturn]] void stop_community_starts();
[[noreturn]] void stop_community_weights();
[[noreturn]] void stop_measure_flags();
[[noreturn]] void stop_draw_count();
[[noreturn]] void stop_richness_beyond_tips();
[[noreturn]] void stop_tip_names();

// Label tables that cannot be opened: another external pointer.
[[noreturn]] void stop_not_a_label_table();

// The class of label vectors registered with something that is not the path
// of a loaded native library.
[[noreturn]] void stop_no_loaded_library();

}  // namespace dendrokit

#endif
