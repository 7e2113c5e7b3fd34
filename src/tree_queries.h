/*
 * Declares queries that take a tree as an R object plus plain int arguments, returning one int or
 * an integer vector.
 */
#ifndef DENDROKIT_TREE_QUERIES_H
#define DENDROKIT_TREE_QUERIES_H

#include <Rcpp.h>

int rcpp_getMRCA(SEXP tree, int node1, int node2);
Rcpp::IntegerVector rcpp_nodepathFast(SEXP tree, int from, int to);
Rcpp::IntegerVector rcpp_getDescendantsFast(SEXP tree, int node, int maxId);
Rcpp::IntegerVector rcpp_getNonDescendantsFast(SEXP tree, int node, int maxId);

#endif
