// The library's whole surface toward R: the routine table, the hook that
// registers it, and one call routine per native function. Each call routine
// converts its arguments one statement at a time, the last argument first,
// so the order in which failures are reported never depends on the
// compiler's order of evaluating function arguments.
#include <R_ext/Rdynload.h>

#include "id_conversion.h"
#include "index_summary.h"
#include "tree_handle.h"
#include "tree_labels.h"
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

// The frame of the routines that serve the package's own R functions: they
// take R values as they come and judge them themselves, draw no random
// numbers and so need no random-number scope.
template <typename... Values>
SEXP call_helper(SEXP (*helper)(Values...), Values... values) {
  BEGIN_RCPP
  return helper(values...);
  END_RCPP
}

extern "C" SEXP _dendrokit_whole_number_ids(SEXP valuesSEXP) {
  return call_helper(whole_number_ids, valuesSEXP);
}

extern "C" SEXP _dendrokit_index_summary(SEXP treeSEXP) { return call_helper(index_summary, treeSEXP); }

extern "C" SEXP _dendrokit_label_table(SEXP tipLabelsSEXP, SEXP nodeLabelsSEXP) {
  return call_helper(label_table, tipLabelsSEXP, nodeLabelsSEXP);
}

extern "C" SEXP _dendrokit_text_ids(SEXP tableSEXP, SEXP textsSEXP) {
  return call_helper(text_ids, tableSEXP, textsSEXP);
}

static const R_CallMethodDef callRoutines[] = {
    {"_dendrokit_rcpp_buildTree", (DL_FUNC)&_dendrokit_rcpp_buildTree, 2},
    {"_dendrokit_rcpp_getDescendantsFast", (DL_FUNC)&_dendrokit_rcpp_getDescendantsFast, 3},
    {"_dendrokit_rcpp_getNonDescendantsFast", (DL_FUNC)&_dendrokit_rcpp_getNonDescendantsFast, 3},
    {"_dendrokit_rcpp_nodepathFast", (DL_FUNC)&_dendrokit_rcpp_nodepathFast, 3},
    {"_dendrokit_rcpp_getMRCA", (DL_FUNC)&_dendrokit_rcpp_getMRCA, 3},
    {"_dendrokit_whole_number_ids", (DL_FUNC)&_dendrokit_whole_number_ids, 1},
    {"_dendrokit_index_summary", (DL_FUNC)&_dendrokit_index_summary, 1},
    {"_dendrokit_label_table", (DL_FUNC)&_dendrokit_label_table, 2},
    {"_dendrokit_text_ids", (DL_FUNC)&_dendrokit_text_ids, 2},
    {NULL, NULL, 0}};

extern "C" void R_init_dendrokit(DllInfo* dll) {
  R_registerRoutines(dll, NULL, callRoutines, NULL, NULL);
  R_useDynamicSymbols(dll, FALSE);
}
