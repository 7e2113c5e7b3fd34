#ifndef DENDROKIT_SAMPLE_SUMMARY_ROUTINES_H
#define DENDROKIT_SAMPLE_SUMMARY_ROUTINES_H

// The R side of the summaries of a sample of trees (clade_table.h): one
// labelling of the tips of all the trees, by label, and the routines that
// enter the trees' pre-orders into a clade table and give what R asks of it.
// Each takes R values as they come and judges them itself; none inserts
// anything into an index.
#include <Rcpp.h>

namespace dendrokit {

// Reads `treeObjects`, a list of tree indexes (environments, or lists,
// whose fields `tip_label` and `handle` it takes, NULL when absent or an
// active binding), in order. Checks,
// in this order: that it is a list (refused otherwise), then each tree's
// labels in turn: a vector, no label twice, the same labels as the first
// tree. Answers list(codes, fault, handles, stale): codes, one integer
// vector per tree, the code (from 1, the first tree's order) of each of
// its labels, a tree that reads the same labels as the tree before sharing
// that tree's vector; the trees' handles, and the numbers of those whose
// address is null (saved and read back); or, at the first tree that fails
// a check, codes NULL and fault = list(tree, missing, extra, duplicated):
// its number and the labels it lacks, has beyond the first tree's, and has
// twice (or fault$tree alone for a tree without tip labels: no character
// vector, or an empty one). Reads only; inserts nothing.
SEXP rcpp_labelSample(SEXP treeObjects);

// The routines below take `trees`, a list of tree handles, and `codes`, as
// rcpp_labelSample gives them, one per tree; `rooted` and `collide` are
// flags (collide: every clade gets the same fingerprint, for tests). They
// check, in this order: the flags, the lists and their lengths, then tree by
// tree that the handle is a live index of a tree whose leaves are the ids 1
// to n of its n codes. All but rcpp_treeDistances also take, for `trees`, a
// file sample (rcpp_openTreeFiles in file_sample_routines.h; `codes` is then
// unread), read tree by tree; each answer's `trees` is the number of trees
// read.

// The clades of the trees (rooted: of 2 tips or more, the whole tip set
// included; unrooted: the splits' sides without the first tip of 2 tips up
// to n - 2), in the order first seen: list(count, tips), the number of trees
// that hold each, and its tips as sorted codes; and trees.
SEXP rcpp_countClades(SEXP trees, SEXP codes, SEXP rooted, SEXP collide);

// The support of the nodes of `tree` (a handle, with its codes): list(ids,
// count), each inner node of `tree` by id and the number of `trees` that
// hold its clade (unrooted: the split of the edge above it; the root's is
// the whole tip set, which every tree holds), and trees.
SEXP rcpp_cladeSupport(SEXP tree, SEXP treeCodes, SEXP trees, SEXP codes, SEXP rooted, SEXP collide);

// The tree of the clades that a share `p` of the trees or more hold (from
// 0.5, more than half, as ape::consensus() counts it, to 1), nested:
// list(edge, count, trees), its edge rows with the tips 1 to n as coded, the
// root n + 1 and the other inner nodes n + 2 on in pre-order, and the count
// of each inner node (the root's, every tree). Checks `collide`, `p`, then
// as above.
SEXP rcpp_consensusClades(SEXP trees, SEXP codes, SEXP rooted, SEXP p, SEXP collide);


// The Robinson-Foulds distances of the trees (split_distances.h), rooted:
// by clades of 2 tips up to n - 1; unrooted: by splits of 2 tips or more on
// each side. `rows` (a count): 0 for every pair, in the order of R's `dist`;
// else the first `rows` trees against the others, a rows-by-others matrix
// by columns. `normalize` a flag: each divided by the two trees' clades.
SEXP rcpp_treeDistances(SEXP trees, SEXP codes, SEXP rows, SEXP rooted, SEXP normalize, SEXP collide);

}  // namespace dendrokit

#endif
