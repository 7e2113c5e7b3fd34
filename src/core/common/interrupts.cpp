#include "core/common/interrupts.h"

namespace dendrokit {

// Definitions that C++14 asks for when the constants are bound to references.
constexpr std::size_t InterruptCountdown::interval;

namespace {

InterruptCheck installed_check = nullptr;

}  // namespace

void set_interrupt_check(InterruptCheck check) { installed_check = check; }

void check_interrupt() {
  if (installed_check != nullptr) installed_check();
}

}  // namespace dendrokit
