#include "interrupts.h"

#include <Rcpp.h>
#include <R_ext/Utils.h>

namespace dendrokit {

void check_interrupt() {
  Rcpp::unwindProtect([]() -> SEXP {
    R_CheckUserInterrupt();
    return R_NilValue;
  });
}

}  // namespace dendrokit
