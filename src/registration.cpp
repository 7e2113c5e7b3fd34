// The library's whole surface toward R: the routine table, the hook that
// registers it, and one call routine per native function. Each call routine
// converts its arguments one statement at a time, the last argument first,
// so the order in which failures are reported never depends on the
// compiler's order of evaluating function arguments.
#include <R_ext/Rdynload.h>

#include "batch_queries.h"
#include "id_conversion.h"
#include "index_summary.h"
#include "lineage_queries.h"
#include "tree_handle.h"
#include "tree_labels.h"
#include "tree_queries.h"
#include "tree_text_routines.h"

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

// The frame of the queries that take the handle, passed on as it came, and
// two values converted with Rcpp::as, the second first: two ids for the
// four described queries, vectors and flags for lineage queries.
template <typename Result, typename First, typename Second>
SEXP call_query(Result (*query)(SEXP, First, Second), SEXP treeSEXP, SEXP firstSEXP, SEXP secondSEXP) {
  BEGIN_RCPP
  Rcpp::RObject result;
  Rcpp::RNGScope rngScope;
  const Second second = Rcpp::as<Second>(secondSEXP);
  const First first = Rcpp::as<First>(firstSEXP);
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

// The frame of the batch routines: no random-number scope, since none draws
// random numbers. With no pair (or no node) the call answers an empty
// result and converts nothing, as a loop of no iterations would; otherwise
// it converts the second argument, then the first, and passes the handle
// on as it came.
template <typename Second>
Second batch_argument(SEXP value);
template <>
IdVector batch_argument<IdVector>(SEXP value) {
  return IdVector(value);
}
template <>
int batch_argument<int>(SEXP value) {
  return Rcpp::as<int>(value);
}

template <typename Second, typename Query>
SEXP call_batch(Query query, SEXPTYPE result_type, bool no_pairs, SEXP treeSEXP, SEXP firstSEXP,
                SEXP secondSEXP) {
  BEGIN_RCPP
  if (no_pairs) return Rf_allocVector(result_type, 0);
  const Second second = batch_argument<Second>(secondSEXP);
  const IdVector first(firstSEXP);
  return query(treeSEXP, first, second);
  END_RCPP
}

bool has_no_pairs(SEXP first, SEXP second) { return Rf_xlength(first) == 0 || Rf_xlength(second) == 0; }

extern "C" SEXP _dendrokit_rcpp_getMRCAOfPairs(SEXP treeSEXP, SEXP node1SEXP, SEXP node2SEXP) {
  return call_batch<IdVector>(rcpp_getMRCAOfPairs, INTSXP, has_no_pairs(node1SEXP, node2SEXP), treeSEXP, node1SEXP,
                              node2SEXP);
}

extern "C" SEXP _dendrokit_rcpp_nodepathOfPairs(SEXP treeSEXP, SEXP fromSEXP, SEXP toSEXP) {
  return call_batch<IdVector>(rcpp_nodepathOfPairs, VECSXP, has_no_pairs(fromSEXP, toSEXP), treeSEXP, fromSEXP,
                              toSEXP);
}

extern "C" SEXP _dendrokit_rcpp_getDescendantsOfNodes(SEXP treeSEXP, SEXP nodesSEXP, SEXP maxIdSEXP) {
  return call_batch<int>(rcpp_getDescendantsOfNodes, VECSXP, Rf_xlength(nodesSEXP) == 0, treeSEXP, nodesSEXP,
                         maxIdSEXP);
}

extern "C" SEXP _dendrokit_rcpp_getTipsOfNodes(SEXP treeSEXP, SEXP nodesSEXP, SEXP maxIdSEXP) {
  return call_batch<int>(rcpp_getTipsOfNodes, VECSXP, Rf_xlength(nodesSEXP) == 0, treeSEXP, nodesSEXP, maxIdSEXP);
}

// The frame of the lineage queries that take one vector beside the handle.
template <typename Result, typename Argument>
SEXP call_lineage_query(Result (*query)(SEXP, Argument), SEXP treeSEXP, SEXP argumentSEXP) {
  BEGIN_RCPP
  Rcpp::RObject result;
  Rcpp::RNGScope rngScope;
  const Argument argument = Rcpp::as<Argument>(argumentSEXP);
  result = Rcpp::wrap(query(treeSEXP, argument));
  return result;
  END_RCPP
}

extern "C" SEXP _dendrokit_rcpp_commonAncestorOfSets(SEXP treeSEXP, SEXP setsSEXP) {
  return call_lineage_query(rcpp_commonAncestorOfSets, treeSEXP, setsSEXP);
}

extern "C" SEXP _dendrokit_rcpp_isAncestor(SEXP treeSEXP, SEXP ancestorSEXP, SEXP nodeSEXP) {
  return call_query(rcpp_isAncestor, treeSEXP, ancestorSEXP, nodeSEXP);
}

extern "C" SEXP _dendrokit_rcpp_ancestors(SEXP treeSEXP, SEXP nodesSEXP) {
  return call_lineage_query(rcpp_ancestors, treeSEXP, nodesSEXP);
}

extern "C" SEXP _dendrokit_rcpp_cladeSizes(SEXP treeSEXP, SEXP nodesSEXP, SEXP tipsOnlySEXP) {
  return call_query(rcpp_cladeSizes, treeSEXP, nodesSEXP, tipsOnlySEXP);
}

// The edge matrix and the lengths reach the query untouched, like the
// handle: it converts them only when it computes the root distances.
extern "C" SEXP _dendrokit_rcpp_nodeDistances(SEXP treeSEXP, SEXP aSEXP, SEXP bSEXP, SEXP edgeSEXP,
                                              SEXP edgeLengthSEXP) {
  BEGIN_RCPP
  Rcpp::RObject result;
  Rcpp::RNGScope rngScope;
  const Rcpp::IntegerVector b = Rcpp::as<Rcpp::IntegerVector>(bSEXP);
  const Rcpp::IntegerVector a = Rcpp::as<Rcpp::IntegerVector>(aSEXP);
  result = rcpp_nodeDistances(treeSEXP, a, b, edgeSEXP, edgeLengthSEXP);
  return result;
  END_RCPP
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

extern "C" SEXP _dendrokit_rcpp_checkWholeNumberIds(SEXP valuesSEXP) {
  return call_helper(rcpp_checkWholeNumberIds, valuesSEXP);
}

extern "C" SEXP _dendrokit_rcpp_summarizeIndex(SEXP treeSEXP) { return call_helper(rcpp_summarizeIndex, treeSEXP); }

extern "C" SEXP _dendrokit_rcpp_buildLabelTable(SEXP tipLabelsSEXP, SEXP nodeLabelsSEXP) {
  return call_helper(rcpp_buildLabelTable, tipLabelsSEXP, nodeLabelsSEXP);
}

extern "C" SEXP _dendrokit_rcpp_matchTextIds(SEXP tableSEXP, SEXP textsSEXP) {
  return call_helper(rcpp_matchTextIds, tableSEXP, textsSEXP);
}

// The frame of the build as tree_index() asks for it: the root, then the
// edge matrix, converted as the build routine converts them.
extern "C" SEXP _dendrokit_rcpp_buildCheckedTree(SEXP edgeSEXP, SEXP rootSEXP) {
  BEGIN_RCPP
  const int root = Rcpp::as<int>(rootSEXP);
  Rcpp::IntegerMatrix edge(edgeSEXP);
  return rcpp_buildCheckedTree(edge, root);
  END_RCPP
}

extern "C" SEXP _dendrokit_rcpp_readTrees(SEXP bytesSEXP, SEXP keepCommentsSEXP) {
  return call_helper(rcpp_readTrees, bytesSEXP, keepCommentsSEXP);
}

extern "C" SEXP _dendrokit_rcpp_orderRowsInPreorder(SEXP edgeSEXP, SEXP rootSEXP) {
  return call_helper(rcpp_orderRowsInPreorder, edgeSEXP, rootSEXP);
}

extern "C" SEXP _dendrokit_rcpp_writeNewick(SEXP edgeSEXP, SEXP startSEXP, SEXP tipLabelsSEXP, SEXP nodeLabelsSEXP,
                                            SEXP edgeLengthsSEXP, SEXP rootLengthSEXP) {
  return call_helper(rcpp_writeNewick, edgeSEXP, startSEXP, tipLabelsSEXP, nodeLabelsSEXP, edgeLengthsSEXP,
                     rootLengthSEXP);
}

static const R_CallMethodDef callRoutines[] = {
    {"_dendrokit_rcpp_buildTree", (DL_FUNC)&_dendrokit_rcpp_buildTree, 2},
    {"_dendrokit_rcpp_getDescendantsFast", (DL_FUNC)&_dendrokit_rcpp_getDescendantsFast, 3},
    {"_dendrokit_rcpp_getNonDescendantsFast", (DL_FUNC)&_dendrokit_rcpp_getNonDescendantsFast, 3},
    {"_dendrokit_rcpp_nodepathFast", (DL_FUNC)&_dendrokit_rcpp_nodepathFast, 3},
    {"_dendrokit_rcpp_getMRCA", (DL_FUNC)&_dendrokit_rcpp_getMRCA, 3},
    {"_dendrokit_rcpp_getMRCAOfPairs", (DL_FUNC)&_dendrokit_rcpp_getMRCAOfPairs, 3},
    {"_dendrokit_rcpp_nodepathOfPairs", (DL_FUNC)&_dendrokit_rcpp_nodepathOfPairs, 3},
    {"_dendrokit_rcpp_getDescendantsOfNodes", (DL_FUNC)&_dendrokit_rcpp_getDescendantsOfNodes, 3},
    {"_dendrokit_rcpp_checkWholeNumberIds", (DL_FUNC)&_dendrokit_rcpp_checkWholeNumberIds, 1},
    {"_dendrokit_rcpp_summarizeIndex", (DL_FUNC)&_dendrokit_rcpp_summarizeIndex, 1},
    {"_dendrokit_rcpp_buildLabelTable", (DL_FUNC)&_dendrokit_rcpp_buildLabelTable, 2},
    {"_dendrokit_rcpp_matchTextIds", (DL_FUNC)&_dendrokit_rcpp_matchTextIds, 2},
    {"_dendrokit_rcpp_commonAncestorOfSets", (DL_FUNC)&_dendrokit_rcpp_commonAncestorOfSets, 2},
    {"_dendrokit_rcpp_isAncestor", (DL_FUNC)&_dendrokit_rcpp_isAncestor, 3},
    {"_dendrokit_rcpp_ancestors", (DL_FUNC)&_dendrokit_rcpp_ancestors, 2},
    {"_dendrokit_rcpp_cladeSizes", (DL_FUNC)&_dendrokit_rcpp_cladeSizes, 3},
    {"_dendrokit_rcpp_nodeDistances", (DL_FUNC)&_dendrokit_rcpp_nodeDistances, 5},
    {"_dendrokit_rcpp_buildCheckedTree", (DL_FUNC)&_dendrokit_rcpp_buildCheckedTree, 2},
    {"_dendrokit_rcpp_getTipsOfNodes", (DL_FUNC)&_dendrokit_rcpp_getTipsOfNodes, 3},
    {"_dendrokit_rcpp_readTrees", (DL_FUNC)&_dendrokit_rcpp_readTrees, 2},
    {"_dendrokit_rcpp_orderRowsInPreorder", (DL_FUNC)&_dendrokit_rcpp_orderRowsInPreorder, 2},
    {"_dendrokit_rcpp_writeNewick", (DL_FUNC)&_dendrokit_rcpp_writeNewick, 6},
    {NULL, NULL, 0}};

extern "C" void R_init_dendrokit(DllInfo* dll) {
  R_registerRoutines(dll, NULL, callRoutines, NULL, NULL);
  R_useDynamicSymbols(dll, FALSE);
}
