// The library's whole surface toward R: the routine table, the hook that
// registers it, and one call routine per native function. Each call routine
// converts its arguments one statement at a time, the last argument first,
// so the order in which failures are reported never depends on the
// compiler's order of evaluating function arguments.
#include <R_ext/Rdynload.h>

#include "tree_adjacency.h"
#include "tree_queries.h"

extern "C" SEXP _dendrokit_rcpp_buildTree(SEXP edgeSEXP, SEXP rootSEXP) {
  BEGIN_RCPP
  Rcpp::RObject result;
  Rcpp::RNGScope rngScope;
  const int root = Rcpp::as<int>(rootSEXP);
  Rcpp::IntegerMatrix edge(edgeSEXP);
  result = rcpp_buildTree(edge, root);
  return result;
  END_RCPP
}

extern "C" SEXP _dendrokit_rcpp_getDescendantsFast(SEXP treeSEXP, SEXP nodeSEXP, SEXP maxIdSEXP) {
  BEGIN_RCPP
  Rcpp::RObject result;
  Rcpp::RNGScope rngScope;
  const int maxId = Rcpp::as<int>(maxIdSEXP);
  const int node = Rcpp::as<int>(nodeSEXP);
  result = rcpp_getDescendantsFast(treeSEXP, node, maxId);
  return result;
  END_RCPP
}

extern "C" SEXP _dendrokit_rcpp_getNonDescendantsFast(SEXP treeSEXP, SEXP nodeSEXP, SEXP maxIdSEXP) {
  BEGIN_RCPP
  Rcpp::RObject result;
  Rcpp::RNGScope rngScope;
  const int maxId = Rcpp::as<int>(maxIdSEXP);
  const int node = Rcpp::as<int>(nodeSEXP);
  result = rcpp_getNonDescendantsFast(treeSEXP, node, maxId);
  return result;
  END_RCPP
}

extern "C" SEXP _dendrokit_rcpp_nodepathFast(SEXP treeSEXP, SEXP fromSEXP, SEXP toSEXP) {
  BEGIN_RCPP
  Rcpp::RObject result;
  Rcpp::RNGScope rngScope;
  const int to = Rcpp::as<int>(toSEXP);
  const int from = Rcpp::as<int>(fromSEXP);
  result = rcpp_nodepathFast(treeSEXP, from, to);
  return result;
  END_RCPP
}

extern "C" SEXP _dendrokit_rcpp_getMRCA(SEXP treeSEXP, SEXP node1SEXP, SEXP node2SEXP) {
  BEGIN_RCPP
  Rcpp::RObject result;
  Rcpp::RNGScope rngScope;
  const int node2 = Rcpp::as<int>(node2SEXP);
  const int node1 = Rcpp::as<int>(node1SEXP);
  result = Rcpp::wrap(rcpp_getMRCA(treeSEXP, node1, node2));
  return result;
  END_RCPP
}

static const R_CallMethodDef callRoutines[] = {
    {"_dendrokit_rcpp_buildTree", (DL_FUNC)&_dendrokit_rcpp_buildTree, 2},
    {"_dendrokit_rcpp_getDescendantsFast", (DL_FUNC)&_dendrokit_rcpp_getDescendantsFast, 3},
    {"_dendrokit_rcpp_getNonDescendantsFast", (DL_FUNC)&_dendrokit_rcpp_getNonDescendantsFast, 3},
    {"_dendrokit_rcpp_nodepathFast", (DL_FUNC)&_dendrokit_rcpp_nodepathFast, 3},
    {"_dendrokit_rcpp_getMRCA", (DL_FUNC)&_dendrokit_rcpp_getMRCA, 3},
    {NULL, NULL, 0}};

extern "C" void R_init_dendrokit(DllInfo* dll) {
  R_registerRoutines(dll, NULL, callRoutines, NULL, NULL);
  R_useDynamicSymbols(dll, FALSE);
}
