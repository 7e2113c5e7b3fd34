#ifndef DENDROKIT_TREE_HANDLE_H
#define DENDROKIT_TREE_HANDLE_H

// The R side of an index: the external pointer that owns it, the record of
// the indexes that are alive, and the build routine that makes both.
#include <Rcpp.h>

#include "core/index/tree_index.h"

#include <memory>

namespace dendrokit {

// Deletes an index and forgets it as live; the handle's finalizer.
void forget_and_delete(TreeIndex* index);

// External pointers that own a TreeIndex; the finalizer runs at garbage
// collection only, not when R exits. Constructing one from an R value is the
// type test.
typedef Rcpp::XPtr<TreeIndex, Rcpp::PreserveStorage, forget_and_delete, false> TreeHandle;

// The address test: a cleared handle and an external pointer that some other
// code made are both refused. A query makes it at its first access to the
// index; the handle is held for the whole call, so its address cannot change
// after that.
TreeIndex& open_index(const TreeHandle& handle);

// The handle that owns `index`, recorded as live. R's allocation may jump.
SEXP tree_handle_of(std::unique_ptr<TreeIndex> index);

SEXP rcpp_buildTree(Rcpp::IntegerMatrix edge, int root);

// The same build, refusing edge rows that form no tree below the root (see
// edge_rows_check.h) before any handle is made. The build has already found
// out whether they do (TreeIndex::is_tree): only rows that form no tree are
// read again, to name the first fault. The build may then have stopped
// short of its walk (`trees_only`), where the fault is certain.
SEXP rcpp_buildCheckedTree(Rcpp::IntegerMatrix edge, int root);

}  // namespace dendrokit

#endif
