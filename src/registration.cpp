// The library's whole surface toward R: the routine table, the hook that
// registers it, and one call routine per native function. Each call routine
// converts its arguments one statement at a time, the last argument first,
// so the order in which failures are reported never depends on the
// compiler's order of evaluating function arguments; the frames that most
// of them share are in r/call_frames.h.
#include <R_ext/Rdynload.h>
#include <R_ext/Utils.h>

#include "r/batch_queries.h"
#include "r/call_frames.h"
#include "r/clade_age_routines.h"
#include "r/diversity_routines.h"
#include "core/common/errors.h"
#include "r/file_sample_routines.h"
#include "r/id_conversion.h"
#include "r/index_summary.h"
#include "r/induced_subtree.h"
#include "core/common/interrupts.h"
#include "r/label_vector.h"
#include "r/lineage_queries.h"
#include "r/sample_summary_routines.h"
#include "r/tree_handle.h"
#include "r/tree_labels.h"
#include "r/tree_queries.h"
#include "r/tree_text_reading.h"
#include "r/tree_text_writing.h"

using namespace dendrokit;

// Builds a tree in a frame written out here instead of one from r/call_frames.h: BEGIN_RCPP and
// END_RCPP catch a C++ exception and raise it as an R error, since it must not pass through R's
// own C frames. _dendrokit_rcpp_buildCheckedTree takes the same two arguments but runs in
// refusing_frame.
extern "C" SEXP _dendrokit_rcpp_buildTree(SEXP edgeSEXP, SEXP rootSEXP) {
  BEGIN_RCPP
  Rcpp::RObject result;
  // `result` is declared before this scope and so is destroyed after it: it still protects the
  // returned object while the scope's destructor writes R's random state back, which may allocate
  // and run the garbage collector.
  Rcpp::RNGScope rngScope;
  // The root is converted before the matrix, so when both are unusable it is the root's failure
  // that R reports. as<int> wants exactly one value and throws for a vector of length 0 or 2.
  const int root = Rcpp::as<int>(rootSEXP);
  // An integer matrix is wrapped without a copy, so writing through `edge` would change the
  // caller's object. A matrix of doubles is converted into a new integer one, and a value without
  // two dimensions throws.
  Rcpp::IntegerMatrix edge(edgeSEXP);
  result = rcpp_buildTree(edge, root);
  return result;
  END_RCPP
}

// The arguments from R are positional and all of type SEXP, so the compiler cannot notice two that
// are swapped. Their order here has to match the .Call on the R side, in this routine as in the
// ones below.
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

// has_no_pairs is evaluated before call_batch starts, so it judges the raw arguments, ahead of any
// conversion the frame makes.
extern "C" SEXP _dendrokit_rcpp_getMRCAOfPairs(SEXP treeSEXP, SEXP node1SEXP, SEXP node2SEXP) {
  return call_batch<IdVector>(rcpp_getMRCAOfPairs, INTSXP, has_no_pairs(node1SEXP, node2SEXP), treeSEXP, node1SEXP,
                              node2SEXP);
}

// Paths differ in length from pair to pair, so this batch names a list, VECSXP, where the batch of
// common ancestors names INTSXP.
extern "C" SEXP _dendrokit_rcpp_getNodePathsOfPairs(SEXP treeSEXP, SEXP fromSEXP, SEXP toSEXP) {
  return call_batch<IdVector>(rcpp_getNodePathsOfPairs, VECSXP, has_no_pairs(fromSEXP, toSEXP), treeSEXP, fromSEXP,
                              toSEXP);
}

// Emptiness is judged from the nodes alone. Rf_xlength gives 0 for NULL as well as for integer(0),
// so either counts as an empty batch, whatever maxIdSEXP holds.
extern "C" SEXP _dendrokit_rcpp_getDescendantsOfNodes(SEXP treeSEXP, SEXP nodesSEXP, SEXP maxIdSEXP) {
  return call_batch<int>(rcpp_getDescendantsOfNodes, VECSXP, Rf_xlength(nodesSEXP) == 0, treeSEXP, nodesSEXP,
                         maxIdSEXP);
}

extern "C" SEXP _dendrokit_rcpp_getTipsOfNodes(SEXP treeSEXP, SEXP nodesSEXP, SEXP maxIdSEXP) {
  return call_batch<int>(rcpp_getTipsOfNodes, VECSXP, Rf_xlength(nodesSEXP) == 0, treeSEXP, nodesSEXP, maxIdSEXP);
}

// The lineage queries share one frame although they differ in length: one argument follows the
// handle here, two follow it for ancestry and clade sizes. A change to call_lineage_query has to
// keep both shapes working.
extern "C" SEXP _dendrokit_rcpp_getMRCAOfSets(SEXP treeSEXP, SEXP setsSEXP) {
  return call_lineage_query(rcpp_getMRCAOfSets, treeSEXP, setsSEXP);
}

// The ancestor comes before the node. Ancestry is not symmetric, so swapping the two asks the
// reverse question.
extern "C" SEXP _dendrokit_rcpp_getAncestryOfPairs(SEXP treeSEXP, SEXP ancestorSEXP, SEXP nodeSEXP) {
  return call_lineage_query(rcpp_getAncestryOfPairs, treeSEXP, ancestorSEXP, nodeSEXP);
}

extern "C" SEXP _dendrokit_rcpp_getAncestors(SEXP treeSEXP, SEXP nodesSEXP) {
  return call_lineage_query(rcpp_getAncestors, treeSEXP, nodesSEXP);
}

extern "C" SEXP _dendrokit_rcpp_getCladeSizes(SEXP treeSEXP, SEXP nodesSEXP, SEXP tipsOnlySEXP) {
  return call_lineage_query(rcpp_getCladeSizes, treeSEXP, nodesSEXP, tipsOnlySEXP);
}

// The edge matrix and the lengths reach the query untouched, like the
// handle: it converts them only when it computes the root distances.
extern "C" SEXP _dendrokit_rcpp_getNodeDistances(SEXP treeSEXP, SEXP aSEXP, SEXP bSEXP, SEXP edgeSEXP,
                                                 SEXP edgeLengthSEXP) {
  return call_with_lengths(rcpp_getNodeDistances, treeSEXP, aSEXP, bSEXP, edgeSEXP, edgeLengthSEXP);
}

extern "C" SEXP _dendrokit_rcpp_getChildren(SEXP treeSEXP, SEXP nodesSEXP) {
  return call_lineage_query(rcpp_getChildren, treeSEXP, nodesSEXP);
}

extern "C" SEXP _dendrokit_rcpp_getParents(SEXP treeSEXP, SEXP nodesSEXP) {
  return call_lineage_query(rcpp_getParents, treeSEXP, nodesSEXP);
}

// call_helper takes the routine and its arguments just as R passed them, from one, as here, up to
// six, as in _dendrokit_rcpp_cladeSupport.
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

// The build as tree_index() asks for it, in the refusing frame: the root,
// then the edge matrix, converted as the build routine converts them.
extern "C" SEXP _dendrokit_rcpp_buildCheckedTree(SEXP edgeSEXP, SEXP rootSEXP) {
  // Both conversions stand inside the lambda so that what they throw is raised within the frame,
  // like a failure of the build itself. Moved above this call, they would throw straight out of
  // the extern "C" function.
  return refusing_frame([&] {
    const int root = Rcpp::as<int>(rootSEXP);
    Rcpp::IntegerMatrix edge(edgeSEXP);
    return rcpp_buildCheckedTree(edge, root);
  });
}

// The tree-text routines take R values as they come and judge them
// themselves, in the refusing frame.
extern "C" SEXP _dendrokit_rcpp_readTreeIndexes(SEXP textSEXP, SEXP keepCommentsSEXP) {
  return refusing_frame([&] { return rcpp_readTreeIndexes(textSEXP, keepCommentsSEXP); });
}

extern "C" SEXP _dendrokit_rcpp_orderRowsInPreorder(SEXP edgeSEXP, SEXP rootSEXP) {
  // Because nothing is converted on the way, the routine sees the types R passed: a root given as
  // 5 is a double and is refused, while 5L is taken. The edge matrix must hold integers for the
  // same reason.
  return refusing_frame([&] { return rcpp_orderRowsInPreorder(edgeSEXP, rootSEXP); });
}

extern "C" SEXP _dendrokit_rcpp_writeNewick(SEXP edgeSEXP, SEXP startSEXP, SEXP tipLabelsSEXP, SEXP nodeLabelsSEXP,
                                            SEXP edgeLengthsSEXP, SEXP rootLengthSEXP) {
  // rcpp_writeNewick judges its arguments from the last to the first, so with a bad root length
  // and a bad start the root length is reported. Only the count of the edge lengths is checked
  // later, once the edge matrix has given the number of rows.
  return refusing_frame([&] {
    return rcpp_writeNewick(edgeSEXP, startSEXP, tipLabelsSEXP, nodeLabelsSEXP, edgeLengthsSEXP, rootLengthSEXP);
  });
}

extern "C" SEXP _dendrokit_rcpp_writeTreeNewick(SEXP edgeSEXP, SEXP rootSEXP, SEXP tipLabelsSEXP,
                                                SEXP nodeLabelsSEXP, SEXP edgeLengthsSEXP, SEXP rootLengthSEXP) {
  // The R caller has to test the result for NULL before using it as a string: besides unsuitable
  // rows and labels, a text of more than INT_MAX bytes gives NULL. Tip labels may be NULL here,
  // whereas rcpp_writeNewick refuses that.
  return refusing_frame([&] {
    return rcpp_writeTreeNewick(edgeSEXP, rootSEXP, tipLabelsSEXP, nodeLabelsSEXP, edgeLengthsSEXP, rootLengthSEXP);
  });
}

extern "C" SEXP _dendrokit_rcpp_cutTipLabels(SEXP labelsSEXP, SEXP idsSEXP) {
  return call_helper(rcpp_cutTipLabels, labelsSEXP, idsSEXP);
}

// The depths take the edge matrix and the lengths untouched, as the
// distances do.
extern "C" SEXP _dendrokit_rcpp_getNodeDepths(SEXP treeSEXP, SEXP nodesSEXP, SEXP edgeSEXP, SEXP edgeLengthSEXP) {
  return refusing_frame([&] {
    // Ids given as doubles are converted into a new vector, which this local keeps protected until
    // the routine returns. Integer ids are not copied, so `nodes` then shares the caller's memory.
    const Rcpp::IntegerVector nodes = Rcpp::as<Rcpp::IntegerVector>(nodesSEXP);
    return rcpp_getNodeDepths(treeSEXP, nodes, edgeSEXP, edgeLengthSEXP);
  });
}

extern "C" SEXP _dendrokit_rcpp_isMonophyletic(SEXP treeSEXP, SEXP setsSEXP) {
  return call_lineage_query(rcpp_isMonophyletic, treeSEXP, setsSEXP);
}

// The three pruning routines keep one order of arguments: the handle, the selection, the edge
// matrix, the lengths. They differ in the selection, which is tips here and in
// _dendrokit_rcpp_dropTips, and a node in _dendrokit_rcpp_extractClade.
extern "C" SEXP _dendrokit_rcpp_keepTips(SEXP treeSEXP, SEXP tipsSEXP, SEXP edgeSEXP, SEXP edgeLengthSEXP) {
  return call_pruning(rcpp_keepTips, treeSEXP, tipsSEXP, edgeSEXP, edgeLengthSEXP);
}

extern "C" SEXP _dendrokit_rcpp_dropTips(SEXP treeSEXP, SEXP tipsSEXP, SEXP edgeSEXP, SEXP edgeLengthSEXP) {
  return call_pruning(rcpp_dropTips, treeSEXP, tipsSEXP, edgeSEXP, edgeLengthSEXP);
}

extern "C" SEXP _dendrokit_rcpp_extractClade(SEXP treeSEXP, SEXP nodeSEXP, SEXP edgeSEXP, SEXP edgeLengthSEXP) {
  return call_pruning(rcpp_extractClade, treeSEXP, nodeSEXP, edgeSEXP, edgeLengthSEXP);
}

// R_init_dendrokit does not do this registration when the library is loaded, so R code has to ask
// for it with a call of its own.
extern "C" SEXP _dendrokit_rcpp_registerLabelVectors(SEXP librarySEXP) {
  return call_helper(rcpp_registerLabelVectors, librarySEXP);
}

extern "C" SEXP _dendrokit_rcpp_plainLabels(SEXP labelsSEXP) { return call_helper(rcpp_plainLabels, labelsSEXP); }

extern "C" SEXP _dendrokit_rcpp_hasStoredLabels(SEXP labelsSEXP) {
  return call_helper(rcpp_hasStoredLabels, labelsSEXP);
}

// The summaries of a sample of trees take their arguments as they come.
extern "C" SEXP _dendrokit_rcpp_labelSample(SEXP treeObjectsSEXP) { return call_helper(rcpp_labelSample, treeObjectsSEXP); }

extern "C" SEXP _dendrokit_rcpp_countClades(SEXP treesSEXP, SEXP codesSEXP, SEXP rootedSEXP, SEXP collideSEXP) {
  return call_helper(rcpp_countClades, treesSEXP, codesSEXP, rootedSEXP, collideSEXP);
}

// The arguments begin with two pairs: the single tree and its codes, then the sample's trees and
// theirs. Exchanging treeCodesSEXP and codesSEXP would still compile and would pair each with the
// wrong trees.
extern "C" SEXP _dendrokit_rcpp_cladeSupport(SEXP treeSEXP, SEXP treeCodesSEXP, SEXP treesSEXP, SEXP codesSEXP,
                                             SEXP rootedSEXP, SEXP collideSEXP) {
  return call_helper(rcpp_cladeSupport, treeSEXP, treeCodesSEXP, treesSEXP, codesSEXP, rootedSEXP, collideSEXP);
}

extern "C" SEXP _dendrokit_rcpp_consensusClades(SEXP treesSEXP, SEXP codesSEXP, SEXP rootedSEXP, SEXP minCountSEXP,
                                                SEXP collideSEXP) {
  return call_helper(rcpp_consensusClades, treesSEXP, codesSEXP, rootedSEXP, minCountSEXP, collideSEXP);
}

// rowsSEXP takes the third place, so rootedSEXP is fourth here but third in
// _dendrokit_rcpp_countClades and _dendrokit_rcpp_consensusClades.
extern "C" SEXP _dendrokit_rcpp_treeDistances(SEXP treesSEXP, SEXP codesSEXP, SEXP rowsSEXP, SEXP rootedSEXP,
                                              SEXP normalizeSEXP, SEXP collideSEXP) {
  return call_helper(rcpp_treeDistances, treesSEXP, codesSEXP, rowsSEXP, rootedSEXP, normalizeSEXP, collideSEXP);
}

// There is no rootedSEXP here, and collideSEXP stands third instead of last. A call modelled on
// the other clade routines could have the right number of arguments and still put values in the
// wrong places.
extern "C" SEXP _dendrokit_rcpp_cladeCredibility(SEXP treesSEXP, SEXP codesSEXP, SEXP collideSEXP, SEXP byLogsSEXP,
                                                 SEXP treeObjectsSEXP) {
  return call_helper(rcpp_cladeCredibility, treesSEXP, codesSEXP, collideSEXP, byLogsSEXP, treeObjectsSEXP);
}

extern "C" SEXP _dendrokit_rcpp_cladeAges(SEXP treeSEXP, SEXP treeCodesSEXP, SEXP treesSEXP, SEXP codesSEXP,
                                          SEXP edgesSEXP, SEXP lengthsSEXP) {
  return call_helper(rcpp_cladeAges, treeSEXP, treeCodesSEXP, treesSEXP, codesSEXP, edgesSEXP, lengthsSEXP);
}

// The diversity routines take the handle, the edge matrix and the lengths
// untouched, as the distances do, and convert their other arguments, the
// last first.
extern "C" SEXP _dendrokit_rcpp_tipDistanceMatrix(SEXP treeSEXP, SEXP tipsSEXP, SEXP namesSEXP, SEXP edgeSEXP,
                                                  SEXP edgeLengthSEXP) {
  return refusing_frame([&] {
    // Only the tips are converted. The names go on as R passed them, so the routine has to deal
    // with whatever they are, NULL included.
    const Rcpp::IntegerVector tips = Rcpp::as<Rcpp::IntegerVector>(tipsSEXP);
    return rcpp_tipDistanceMatrix(treeSEXP, tips, namesSEXP, edgeSEXP, edgeLengthSEXP);
  });
}

extern "C" SEXP _dendrokit_rcpp_communityDiversity(SEXP treeSEXP, SEXP tipsSEXP, SEXP startsSEXP, SEXP weightsSEXP,
                                                   SEXP measuresSEXP, SEXP edgeSEXP, SEXP edgeLengthSEXP) {
  return refusing_frame([&] {
    // The order of these four statements decides which failure R sees: when weights and tips are
    // both character vectors, the weights throw and the tips are not reached. Each local also
    // keeps its vector protected while the later conversions allocate.
    const Rcpp::LogicalVector measures = Rcpp::as<Rcpp::LogicalVector>(measuresSEXP);
    // Whole-number weights such as c(1L, 2L) are integers in R and become a new vector of doubles
    // here; weights that are doubles already are used without a copy.
    const Rcpp::NumericVector weights = Rcpp::as<Rcpp::NumericVector>(weightsSEXP);
    const Rcpp::IntegerVector starts = Rcpp::as<Rcpp::IntegerVector>(startsSEXP);
    const Rcpp::IntegerVector tips = Rcpp::as<Rcpp::IntegerVector>(tipsSEXP);
    return rcpp_communityDiversity(treeSEXP, tips, starts, weights, measures, edgeSEXP, edgeLengthSEXP);
  });
}

extern "C" SEXP _dendrokit_rcpp_uniformNullMoments(SEXP treeSEXP, SEXP richnessSEXP, SEXP edgeSEXP,
                                                   SEXP edgeLengthSEXP) {
  return refusing_frame([&] {
    // A richness typed as 3 is a double in R and arrives as the integer 3; the conversion cuts off
    // any fraction.
    const Rcpp::IntegerVector richness = Rcpp::as<Rcpp::IntegerVector>(richnessSEXP);
    return rcpp_uniformNullMoments(treeSEXP, richness, edgeSEXP, edgeLengthSEXP);
  });
}

// The one routine that draws random numbers makes its own random-number
// scope around the draws.
extern "C" SEXP _dendrokit_rcpp_uniformNullDraws(SEXP treeSEXP, SEXP startsSEXP, SEXP weightsSEXP,
                                                 SEXP measuresSEXP, SEXP runsSEXP, SEXP edgeSEXP,
                                                 SEXP edgeLengthSEXP) {
  return refusing_frame([&] {
    // The run count is the last argument converted here, so its failure is reported ahead of those
    // of the vectors. It must be a single value, while the conversions below accept vectors of any
    // length and leave their lengths to the routine.
    const int runs = Rcpp::as<int>(runsSEXP);
    const Rcpp::LogicalVector measures = Rcpp::as<Rcpp::LogicalVector>(measuresSEXP);
    const Rcpp::NumericVector weights = Rcpp::as<Rcpp::NumericVector>(weightsSEXP);
    const Rcpp::IntegerVector starts = Rcpp::as<Rcpp::IntegerVector>(startsSEXP);
    return rcpp_uniformNullDraws(treeSEXP, starts, weights, measures, runs, edgeSEXP, edgeLengthSEXP);
  });
}

extern "C" SEXP _dendrokit_rcpp_unionDiversity(SEXP treeSEXP, SEXP tipsSEXP, SEXP startsSEXP, SEXP edgeSEXP,
                                               SEXP edgeLengthSEXP) {
  // A handle, two further arguments, the edge matrix and the lengths are also the shape of
  // _dendrokit_rcpp_getNodeDistances, so both can use call_with_lengths.
  // _dendrokit_rcpp_communityDiversity has four further arguments and writes its conversions out.
  return call_with_lengths(rcpp_unionDiversity, treeSEXP, tipsSEXP, startsSEXP, edgeSEXP, edgeLengthSEXP);
}

extern "C" SEXP _dendrokit_rcpp_presentEntries(SEXP matrixSEXP) {
  return call_helper(rcpp_presentEntries, matrixSEXP);
}

// The first two arguments and the frame are those of _dendrokit_rcpp_readTreeIndexes, with skip
// and thin added. _dendrokit_rcpp_openTreeFiles takes skip and thin too, but has no argument for
// comments and runs in call_helper.
extern "C" SEXP _dendrokit_rcpp_readTreeSample(SEXP textSEXP, SEXP keepCommentsSEXP, SEXP skipSEXP, SEXP thinSEXP) {
  return refusing_frame([&] { return rcpp_readTreeSample(textSEXP, keepCommentsSEXP, skipSEXP, thinSEXP); });
}

extern "C" SEXP _dendrokit_rcpp_openTreeFiles(SEXP pathsSEXP, SEXP skipSEXP, SEXP thinSEXP) {
  return call_helper(rcpp_openTreeFiles, pathsSEXP, skipSEXP, thinSEXP);
}

extern "C" SEXP _dendrokit_rcpp_treeFileCounts(SEXP sampleSEXP) { return call_helper(rcpp_treeFileCounts, sampleSEXP); }

// Each row gives the name R looks up, the routine's address and its number of arguments. The cast
// to DL_FUNC hides the signature from the compiler, so the number has to be kept equal to the
// parameters by hand: R refuses a .Call whose argument count differs from it, such as one with
// five arguments for _dendrokit_rcpp_writeNewick, listed with 6. The row of NULLs ends the table,
// which carries no length, so new rows go before it.
static const R_CallMethodDef callRoutines[] = {
    {"_dendrokit_rcpp_buildTree", (DL_FUNC)&_dendrokit_rcpp_buildTree, 2},
    {"_dendrokit_rcpp_getDescendantsFast", (DL_FUNC)&_dendrokit_rcpp_getDescendantsFast, 3},
    {"_dendrokit_rcpp_getNonDescendantsFast", (DL_FUNC)&_dendrokit_rcpp_getNonDescendantsFast, 3},
    {"_dendrokit_rcpp_nodepathFast", (DL_FUNC)&_dendrokit_rcpp_nodepathFast, 3},
    {"_dendrokit_rcpp_getMRCA", (DL_FUNC)&_dendrokit_rcpp_getMRCA, 3},
    {"_dendrokit_rcpp_getMRCAOfPairs", (DL_FUNC)&_dendrokit_rcpp_getMRCAOfPairs, 3},
    {"_dendrokit_rcpp_getNodePathsOfPairs", (DL_FUNC)&_dendrokit_rcpp_getNodePathsOfPairs, 3},
    {"_dendrokit_rcpp_getDescendantsOfNodes", (DL_FUNC)&_dendrokit_rcpp_getDescendantsOfNodes, 3},
    {"_dendrokit_rcpp_checkWholeNumberIds", (DL_FUNC)&_dendrokit_rcpp_checkWholeNumberIds, 1},
    {"_dendrokit_rcpp_summarizeIndex", (DL_FUNC)&_dendrokit_rcpp_summarizeIndex, 1},
    {"_dendrokit_rcpp_buildLabelTable", (DL_FUNC)&_dendrokit_rcpp_buildLabelTable, 2},
    {"_dendrokit_rcpp_matchTextIds", (DL_FUNC)&_dendrokit_rcpp_matchTextIds, 2},
    {"_dendrokit_rcpp_getMRCAOfSets", (DL_FUNC)&_dendrokit_rcpp_getMRCAOfSets, 2},
    {"_dendrokit_rcpp_getAncestryOfPairs", (DL_FUNC)&_dendrokit_rcpp_getAncestryOfPairs, 3},
    {"_dendrokit_rcpp_getAncestors", (DL_FUNC)&_dendrokit_rcpp_getAncestors, 2},
    {"_dendrokit_rcpp_getCladeSizes", (DL_FUNC)&_dendrokit_rcpp_getCladeSizes, 3},
    {"_dendrokit_rcpp_getNodeDistances", (DL_FUNC)&_dendrokit_rcpp_getNodeDistances, 5},
    {"_dendrokit_rcpp_buildCheckedTree", (DL_FUNC)&_dendrokit_rcpp_buildCheckedTree, 2},
    {"_dendrokit_rcpp_getTipsOfNodes", (DL_FUNC)&_dendrokit_rcpp_getTipsOfNodes, 3},
    {"_dendrokit_rcpp_getChildren", (DL_FUNC)&_dendrokit_rcpp_getChildren, 2},
    {"_dendrokit_rcpp_getParents", (DL_FUNC)&_dendrokit_rcpp_getParents, 2},
    {"_dendrokit_rcpp_orderRowsInPreorder", (DL_FUNC)&_dendrokit_rcpp_orderRowsInPreorder, 2},
    {"_dendrokit_rcpp_writeNewick", (DL_FUNC)&_dendrokit_rcpp_writeNewick, 6},
    {"_dendrokit_rcpp_getNodeDepths", (DL_FUNC)&_dendrokit_rcpp_getNodeDepths, 4},
    {"_dendrokit_rcpp_isMonophyletic", (DL_FUNC)&_dendrokit_rcpp_isMonophyletic, 2},
    {"_dendrokit_rcpp_keepTips", (DL_FUNC)&_dendrokit_rcpp_keepTips, 4},
    {"_dendrokit_rcpp_dropTips", (DL_FUNC)&_dendrokit_rcpp_dropTips, 4},
    {"_dendrokit_rcpp_extractClade", (DL_FUNC)&_dendrokit_rcpp_extractClade, 4},
    {"_dendrokit_rcpp_registerLabelVectors", (DL_FUNC)&_dendrokit_rcpp_registerLabelVectors, 1},
    {"_dendrokit_rcpp_plainLabels", (DL_FUNC)&_dendrokit_rcpp_plainLabels, 1},
    {"_dendrokit_rcpp_hasStoredLabels", (DL_FUNC)&_dendrokit_rcpp_hasStoredLabels, 1},
    {"_dendrokit_rcpp_readTreeIndexes", (DL_FUNC)&_dendrokit_rcpp_readTreeIndexes, 2},
    {"_dendrokit_rcpp_writeTreeNewick", (DL_FUNC)&_dendrokit_rcpp_writeTreeNewick, 6},
    {"_dendrokit_rcpp_cutTipLabels", (DL_FUNC)&_dendrokit_rcpp_cutTipLabels, 2},
    {"_dendrokit_rcpp_labelSample", (DL_FUNC)&_dendrokit_rcpp_labelSample, 1},
    {"_dendrokit_rcpp_countClades", (DL_FUNC)&_dendrokit_rcpp_countClades, 4},
    {"_dendrokit_rcpp_cladeSupport", (DL_FUNC)&_dendrokit_rcpp_cladeSupport, 6},
    {"_dendrokit_rcpp_consensusClades", (DL_FUNC)&_dendrokit_rcpp_consensusClades, 5},
    {"_dendrokit_rcpp_treeDistances", (DL_FUNC)&_dendrokit_rcpp_treeDistances, 6},
    {"_dendrokit_rcpp_cladeCredibility", (DL_FUNC)&_dendrokit_rcpp_cladeCredibility, 5},
    {"_dendrokit_rcpp_cladeAges", (DL_FUNC)&_dendrokit_rcpp_cladeAges, 6},
    {"_dendrokit_rcpp_tipDistanceMatrix", (DL_FUNC)&_dendrokit_rcpp_tipDistanceMatrix, 5},
    {"_dendrokit_rcpp_communityDiversity", (DL_FUNC)&_dendrokit_rcpp_communityDiversity, 7},
    {"_dendrokit_rcpp_uniformNullMoments", (DL_FUNC)&_dendrokit_rcpp_uniformNullMoments, 4},
    {"_dendrokit_rcpp_uniformNullDraws", (DL_FUNC)&_dendrokit_rcpp_uniformNullDraws, 7},
    {"_dendrokit_rcpp_presentEntries", (DL_FUNC)&_dendrokit_rcpp_presentEntries, 1},
    {"_dendrokit_rcpp_unionDiversity", (DL_FUNC)&_dendrokit_rcpp_unionDiversity, 5},
    {"_dendrokit_rcpp_readTreeSample", (DL_FUNC)&_dendrokit_rcpp_readTreeSample, 4},
    {"_dendrokit_rcpp_openTreeFiles", (DL_FUNC)&_dendrokit_rcpp_openTreeFiles, 3},
    {"_dendrokit_rcpp_treeFileCounts", (DL_FUNC)&_dendrokit_rcpp_treeFileCounts, 1},
    {NULL, NULL, 0}};

// The check that the library's long loops make now and then (interrupts.h):
// R handles a pending interrupt or an exceeded time limit, and its jump
// becomes a C++ exception here, so that the frames between unwind with
// their destructors and the call routine's frame resumes the jump once they
// have.
void check_r_interrupt() {
  // R leaves R_CheckUserInterrupt by a long jump when an interrupt is pending, and a bare jump
  // would skip the destructors of the C++ frames above it. Whoever calls this check must therefore
  // let the exception pass and not swallow it.
  Rcpp::unwindProtect([]() -> SEXP {
    R_CheckUserInterrupt();
    // unwindProtect needs a callback that returns an R object; the value is dropped, and NULL
    // costs no allocation.
    return R_NilValue;
  });
}

// Installed when the shared library is loaded, before R calls the hook
// below, which registers the routines and nothing else.
const bool r_interrupt_check_installed = (set_interrupt_check(check_r_interrupt), true);

// R finds this hook by its name, R_init_ followed by the library's name, so it has to change along
// with that name, and extern "C" keeps the compiler from mangling it.
extern "C" void R_init_dendrokit(DllInfo* dll) {
  // The NULLs stand for the .C, .Fortran and .External tables: all routines here are reached
  // through .Call.
  R_registerRoutines(dll, NULL, callRoutines, NULL, NULL);
  // With dynamic lookup off, R finds only what the table lists. A new call routine without a row
  // there compiles and links, but a .Call to it by name fails.
  R_useDynamicSymbols(dll, FALSE);
}
