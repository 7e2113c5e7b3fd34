#ifndef DENDROKIT_ID_CONVERSION_H
#define DENDROKIT_ID_CONVERSION_H

// Ids that R code holds as doubles or as text, checked and converted for the
// package's R functions in one pass. Integer ids need neither: every int is
// an id. The routines that R code may call directly keep their own, looser
// conversion.
#include <Rcpp.h>

namespace dendrokit {

// A whole number in R's integer range, which leaves out the int that R
// reads as NA: a double there would otherwise turn into NA unnoticed.
inline bool is_whole_id(double value) {
  // NaN fails both comparisons, and so do the infinities one of them.
  return value >= -INT_MAX && value <= INT_MAX && value == static_cast<double>(static_cast<int>(value));
}

// The id that `text` spells as a number (surrounding blanks allowed, as in
// as.integer()), if it spells a whole one in range.
bool parse_whole_id(const char* text, int& id);

// The ids of a double vector or matrix (dim kept, NA read as the NA id; any
// other type is refused), or, at the first value that is no whole number in
// range (NaN included), that value's position counted from 1, as a double of
// length 1.
SEXP rcpp_checkWholeNumberIds(SEXP values);

}  // namespace dendrokit

#endif
