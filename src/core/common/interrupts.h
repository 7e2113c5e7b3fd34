#ifndef DENDROKIT_INTERRUPTS_H
#define DENDROKIT_INTERRUPTS_H

#include <cstddef>

namespace dendrokit {

// The check for a pending interrupt that long loops call now and then. The
// host installs it: R's side lets R handle a user interrupt or an exceeded
// time limit, and turns R's jump into a C++ exception, so that the frames
// between unwind with their destructors; without a host (a fuzz target) it
// does nothing.
typedef void (*InterruptCheck)();
void set_interrupt_check(InterruptCheck check);
void check_interrupt();

// Counts work (climb steps, visited nodes, rows) and checks for an interrupt
// each time about a millisecond's worth has been done, so that a long loop
// answers Ctrl-C quickly whatever its unit of work costs.
class InterruptCountdown {
public:
  void add(std::size_t units) {
    if (units < remaining) {
      remaining -= units;
    } else {
      remaining = interval;
      check_interrupt();
    }
  }
  void step() { add(1); }

private:
  static constexpr std::size_t interval = std::size_t(1) << 20;
  std::size_t remaining = interval;
};

}  // namespace dendrokit

#endif
