#ifndef DENDROKIT_INDUCED_SUBTREE_H
#define DENDROKIT_INDUCED_SUBTREE_H

// The subtree that a set of tips induces: the tips, and every node where
// the paths between them meet, each joined to the nearest such node above
// it by one edge whose length is the sum of the lengths it stands for;
// nodes left with one child go. It is found from the index's order alone:
// the tips in order and the common ancestors of neighbours in that order
// are all of its nodes, and a node's parent in it is the nearest of them
// whose range of ranks holds it.
//
// The result is numbered as ape numbers what ape::drop.tip() and
// ape::keep.tip() return, for an index whose ids are ape's numbering (tips
// 1 to n, the root n + 1), and otherwise as ape numbers them on the
// `phylo` object that as_phylo() makes of the index:
// - tips 1 to k in the order of their ids (an index numbered otherwise:
//   in the order below), the root k + 1;
// - the other nodes after it in pre-order, children in the order of their
//   edge rows; except that ape keeps them in the order of their ids when
//   no node had to go (the root is the tree's root and every edge of the
//   result is an edge of the tree);
// - the edge rows in that pre-order, each with its child's length.
//
// The routines below share their contract:
//   Reads: the order, depths and jump links; the clade cache's tip count
//   and numbering (clade_numbering, on first use), a drop's tip counts
//   (clade_counts), and with `edgeLength` not NULL the length above each
//   slot (computed on first use from `edge` and `edgeLength`, as the
//   distances read them), and the root distances once they exist or once
//   the edges that results stand for would take more climbing than they
//   cost (climbs_outgrow_distances). Inserts nothing.
//   Checks, in order: the type and address tests; an index whose edge rows
//   form no tree (built with check = FALSE); the ids in order, each as the
//   lineage queries check it (node_checks.h) and then, for tips, refused
//   when it has children; the set (an empty one, or one that leaves no
//   tip); the count of lengths. A missing length is no error: an edge of
//   the tree keeps it, and an edge that stands for several is missing when
//   one of them is (path_length).
//   Answers: NULL when the result is the tree itself (every tip kept, none
//   dropped, the clade of the root), so that the caller returns the tree
//   as it is, as ape does; otherwise a list of `edge` (an integer matrix),
//   `edge_length` (NULL without lengths), `handle` (the result's index,
//   the one tree_index() builds from those rows), `ids` (the
//   index's id of each id of the result, tips first), `tip_count`, and of
//   the index it came from
//   `tree_tips` (its number of tips) and `ape_numbered`.
//   Cost: O(k log k) after the index for k kept tips (once the root
//   distances exist; before, the climbs that stand in for them); O(nodes)
//   for a drop (a pass over the order, and climbs from the dropped tips
//   through the subtrees wholly dropped); O(size) for a clade.
#include <Rcpp.h>

namespace dendrokit {

// The subtree induced by `tips`; repeated tips count once.
SEXP rcpp_keepTips(SEXP tree, Rcpp::IntegerVector tips, SEXP edge, SEXP edgeLength);

// The subtree induced by the tips other than `tips`.
SEXP rcpp_dropTips(SEXP tree, Rcpp::IntegerVector tips, SEXP edge, SEXP edgeLength);

// The subtree of `node`, without the nodes of one child it holds; a tip's
// is the tip alone.
SEXP rcpp_extractClade(SEXP tree, int node, SEXP edge, SEXP edgeLength);

// The labels `labels[ids]` of a cut's tips, as R's subset gives them, for
// a plain character vector (no attributes, no label vector) and ids
// within it; NULL otherwise, for the caller to subset in R.
//   Reads: `labels` and `ids`. Inserts nothing. Checks, in order: the
//   types, then each id.
SEXP rcpp_cutTipLabels(SEXP labels, SEXP ids);

}  // namespace dendrokit

#endif
