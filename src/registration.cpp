// The library's whole surface toward R: the routine table, the hook that
// registers it, and one call routine per native function. Each call routine
// converts its arguments one statement at a time, the last argument first,
// so the order in which failures are reported never depends on the
// compiler's order of evaluating function arguments.
#include <R_ext/Rdynload.h>

#include "tree_handle.h"
#include "tree_queries.h"

using namespace dendrokit;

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

// The frame of the four queries: each takes the handle, passed on as it
// came, and two ids, converted the second first.
template <typename Result>
SEXP call_query(Result (*query)(SEXP, int, int), SEXP treeSEXP, SEXP firstSEXP, SEXP secondSEXP) {
  BEGIN_RCPP
  Rcpp::RObject result;
  Rcpp::RNGScope rngScope;
  const int second = Rcpp::as<int>(secondSEXP);
  const int first = Rcpp::as<int>(firstSEXP);
  result = Rcpp::wrap(query(treeSEXP, first, second));
  return result;
  END_RCPP
}

extern "C" SEXP _dendrokit_rcpp_getDescendantsFast(SEXP treeSEXP, SEXP nodeSEXP, SEXP maxIdSEXP) {
  return call_query(rcpp_getDescendantsFast, treeSEXP, nodeSEXP, maxIdSEXP);
}

extern "C" SEXP _dendrokit_rcpp_getNonDescendantsFast(SEXP treeSEXP, SEXP nodeSEXP, SEXP maxIdSEXP) {
  return call_query(rcpp_getNonDescendantsFast, treeSEXP, nodeSEXP, maxIdSEXP);
}

extern "C" SEXP _dendrokit_rcpp_nodepathFast(SEXP treeSEXP, SEXP fromSEXP, SEXP toSEXP) {
  return call_query(rcpp_nodepathFast, treeSEXP, fromSEXP, toSEXP);
}

extern "C" SEXP _dendrokit_rcpp_getMRCA(SEXP treeSEXP, SEXP node1SEXP, SEXP node2SEXP) {
  return call_query(rcpp_getMRCA, treeSEXP, node1SEXP, node2SEXP);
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
