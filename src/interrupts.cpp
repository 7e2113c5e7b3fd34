#include "interrupts.h"

#include <Rcpp.h>
#include <R_ext/Utils.h>

namespace dendrokit {

// Definitions that C++14 asks for when the constants are bound to references.
constexpr std::size_t InterruptCountdown::interval;

void check_interrupt() {
  Rcpp::unwindProtect([]() -> SEXP {
    R_CheckUserInterrupt();
    return R_NilValue;
  });
}

}  // namespace dendrokit
