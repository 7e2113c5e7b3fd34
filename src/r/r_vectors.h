#ifndef DENDROKIT_R_VECTORS_H
#define DENDROKIT_R_VECTORS_H

// R vectors made inside the native frames. R's allocation error jumps out of
// the call, over the destructors of the C++ objects alive in between: the
// handle and the results built so far, held by Rcpp, would stay protected
// for the rest of the session. Going through unwindProtect turns the jump
// into a C++ exception that unwinds those frames first, so that a failed
// allocation releases everything the call made.
#include <Rcpp.h>

#include <cstddef>

namespace dendrokit {

inline SEXP allocate_vector(SEXPTYPE type, R_xlen_t length) {
  return Rcpp::unwindProtect([&]() -> SEXP { return Rf_allocVector(type, length); });
}

// A new R integer vector of `length` elements, not yet written.
inline Rcpp::IntegerVector new_id_vector(std::size_t length) {
  return Rcpp::IntegerVector(allocate_vector(INTSXP, static_cast<R_xlen_t>(length)));
}

// A new R list of `length` elements, each NULL.
inline Rcpp::List new_list(R_xlen_t length) { return Rcpp::List(allocate_vector(VECSXP, length)); }

}  // namespace dendrokit

#endif
