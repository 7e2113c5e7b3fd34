/*
 * Converts ids held as text or doubles to int, with is_whole_id as the one test of both before the
 * cast.
 */
#include "r/id_conversion.h"

#include "core/common/errors.h"
#include "core/common/interrupts.h"

#include <cctype>
#include <cstdlib>

namespace dendrokit {

bool parse_whole_id(const char* text, int& id) {
  char* end = nullptr;
  // strtod skips leading blanks and reads exponents: " 12 " gives 12 and "1e3" gives 1000, while
  // "12a" and "1.5" are refused and leave id untouched.
  const double value = std::strtod(text, &end);
  if (end == text) return false;
  while (std::isspace(static_cast<unsigned char>(*end))) ++end;
  if (*end != '\0' || !is_whole_id(value)) return false;
  id = static_cast<int>(value);
  return true;
}

SEXP rcpp_checkWholeNumberIds(SEXP values) {
  if (TYPEOF(values) != REALSXP) stop_not_double(Rf_type2char(TYPEOF(values)));
  const R_xlen_t length = XLENGTH(values);
  const double* numbers = REAL(values);
  Rcpp::IntegerVector ids(Rcpp::no_init(length));
  int* out = ids.begin();
  InterruptCountdown work;
  for (R_xlen_t position = 0; position < length; ++position) {
    const double value = numbers[position];
    if (is_whole_id(value)) {
      out[position] = static_cast<int>(value);
    } else if (R_IsNA(value)) {
      out[position] = NA_INTEGER;
    } else {
      // The result's type tells the outcomes apart: a double is a refused position, an integer
      // vector the ids.
      return Rf_ScalarReal(static_cast<double>(position) + 1);
    }
    work.step();
  }
  Rf_setAttrib(ids, R_DimSymbol, Rf_getAttrib(values, R_DimSymbol));
  return ids;
}

}  // namespace dendrokit
