#include "r/call_frames.h"

namespace dendrokit {

// The R condition of a refusal: the one the frame makes of any C++
// exception (its class, "C++Error", "error", "condition"; the message), with
// the kind's name as the element `kind` and, for a fault in a text, its
// place as the element `position`: c(line =, column =, byte =), and as
// `text_ended` whether the fault is that the text stops too early (which
// more text might mend).
SEXP refusal_condition(const Refusal& error) {
  SEXP made = PROTECT(exception_to_r_condition(error));
  const R_xlen_t fields = Rf_xlength(made);
  const R_xlen_t added = error.position.known ? 3 : 1;
  SEXP condition = PROTECT(Rf_allocVector(VECSXP, fields + added));
  SEXP names = PROTECT(Rf_allocVector(STRSXP, fields + added));
  SEXP made_names = Rf_getAttrib(made, R_NamesSymbol);
  for (R_xlen_t field = 0; field < fields; ++field) {
    SET_VECTOR_ELT(condition, field, VECTOR_ELT(made, field));
    SET_STRING_ELT(names, field, STRING_ELT(made_names, field));
  }
  SET_VECTOR_ELT(condition, fields, Rf_mkString(refusal_kind_name(error.kind)));
  SET_STRING_ELT(names, fields, Rf_mkChar("kind"));
  if (error.position.known) {
    static const char* parts[] = {"line", "column", "byte", ""};
    SEXP position = Rf_mkNamed(REALSXP, parts);
    SET_VECTOR_ELT(condition, fields + 1, position);
    REAL(position)[0] = error.position.line;
    REAL(position)[1] = error.position.column;
    REAL(position)[2] = error.position.byte;
    SET_STRING_ELT(names, fields + 1, Rf_mkChar("position"));
    SET_VECTOR_ELT(condition, fields + 2, Rf_ScalarLogical(error.text_ended));
    SET_STRING_ELT(names, fields + 2, Rf_mkChar("text_ended"));
  }
  Rf_setAttrib(condition, R_NamesSymbol, names);
  Rf_setAttrib(condition, R_ClassSymbol, Rf_getAttrib(made, R_ClassSymbol));
  UNPROTECT(3);
  return condition;
}

// Raises `condition` as an R error; for frames whose C++ objects are gone.
[[noreturn]] void raise_condition(SEXP condition) {
  Rf_eval(PROTECT(Rf_lang2(Rf_install("stop"), condition)), R_BaseEnv);
  // stop() does not return.
  __builtin_unreachable();
}

}  // namespace dendrokit
