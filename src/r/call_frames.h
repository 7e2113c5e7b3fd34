#ifndef DENDROKIT_CALL_FRAMES_H
#define DENDROKIT_CALL_FRAMES_H

// The frames around the call routines of registration.cpp, one per shape of
// call: each turns C++ exceptions into R errors and converts its arguments
// one statement at a time, the last argument first, so that the order in
// which failures are reported never depends on the compiler's order of
// evaluating function arguments.
#include <Rcpp.h>

#include "core/common/refusals.h"
#include "r/batch_queries.h"

namespace dendrokit {

// The frame of the pairwise routines: the random-number scope, which their
// callers may rely on; the handle passed on as it came; two values
// converted with Rcpp::as, the second first.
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

// The frame of the batch routines: no random-number scope, since none draws
// random numbers. With no pair (or no node) the call answers an empty
// result and converts nothing, as a loop of no iterations would; otherwise
// it converts the second argument, then the first, and passes the handle
// on as it came.
template <typename Second>
Second batch_argument(SEXP value);
template <>
inline IdVector batch_argument<IdVector>(SEXP value) {
  return IdVector(value);
}
template <>
inline int batch_argument<int>(SEXP value) {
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

inline bool has_no_pairs(SEXP first, SEXP second) { return Rf_xlength(first) == 0 || Rf_xlength(second) == 0; }

// The R condition of a refusal: the one the frame makes of any C++
// exception (its class, "C++Error", "error", "condition"; the message), with
// the kind's name as the element `kind` and, for a fault in a text, its
// place as the element `position`: c(line =, column =, byte =), and as
// `text_ended` whether the fault is that the text stops too early (which
// more text might mend).
SEXP refusal_condition(const Refusal& error);

// Raises `condition` as an R error; for frames whose C++ objects are gone.
[[noreturn]] void raise_condition(SEXP condition);

// The frame of the routines that refuse input (the lineage routines, the
// checked build, the reading and writing of tree text): no random-number
// scope, since none draws random numbers, and their refusals (Refusal)
// reach R with their kind and place beside the message, for R's side to
// classify them by. The refusal's condition is raised once the C++ frames
// have unwound.
template <typename Body>
SEXP refusing_frame(Body body) {
  SEXP refusal = R_NilValue;
  {
    BEGIN_RCPP
    try {
      return body();
    } catch (const Refusal& error) {
      refusal = PROTECT(refusal_condition(error));
    }
    VOID_END_RCPP
  }
  raise_condition(refusal);
}

// The lineage routines that take one or two vectors beside the handle,
// converted with Rcpp::as, the last first.
template <typename Result, typename Argument>
SEXP call_lineage_query(Result (*query)(SEXP, Argument), SEXP treeSEXP, SEXP argumentSEXP) {
  return refusing_frame([&] {
    const Argument argument = Rcpp::as<Argument>(argumentSEXP);
    return Rcpp::wrap(query(treeSEXP, argument));
  });
}

template <typename Result, typename First, typename Second>
SEXP call_lineage_query(Result (*query)(SEXP, First, Second), SEXP treeSEXP, SEXP firstSEXP, SEXP secondSEXP) {
  return refusing_frame([&] {
    const Second second = Rcpp::as<Second>(secondSEXP);
    const First first = Rcpp::as<First>(firstSEXP);
    return Rcpp::wrap(query(treeSEXP, first, second));
  });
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

// The routines that take two integer vectors beside the handle, the edge
// matrix and the lengths (the distances, the PD of pairs of communities):
// the vectors converted with Rcpp::as, the second first; the handle, the
// matrix and the lengths passed on untouched, converted by the routine
// only when it computes the root distances.
inline SEXP call_with_lengths(SEXP (*query)(SEXP, Rcpp::IntegerVector, Rcpp::IntegerVector, SEXP, SEXP),
                              SEXP treeSEXP, SEXP firstSEXP, SEXP secondSEXP, SEXP edgeSEXP, SEXP edgeLengthSEXP) {
  return refusing_frame([&] {
    const Rcpp::IntegerVector second = Rcpp::as<Rcpp::IntegerVector>(secondSEXP);
    const Rcpp::IntegerVector first = Rcpp::as<Rcpp::IntegerVector>(firstSEXP);
    return query(treeSEXP, first, second, edgeSEXP, edgeLengthSEXP);
  });
}

// The pruning routines: the handle, the edge matrix and the lengths reach
// the routine untouched; the tips (or the node) are converted with
// Rcpp::as.
template <typename Nodes>
SEXP call_pruning(SEXP (*prune)(SEXP, Nodes, SEXP, SEXP), SEXP treeSEXP, SEXP nodesSEXP, SEXP edgeSEXP,
                  SEXP edgeLengthSEXP) {
  return refusing_frame([&] {
    const Nodes nodes = Rcpp::as<Nodes>(nodesSEXP);
    return prune(treeSEXP, nodes, edgeSEXP, edgeLengthSEXP);
  });
}

}  // namespace dendrokit

#endif
