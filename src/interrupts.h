#ifndef DENDROKIT_INTERRUPTS_H
#define DENDROKIT_INTERRUPTS_H

#include <cstddef>

namespace dendrokit {

// Lets R handle a pending user interrupt or an exceeded time limit. R's jump
// becomes a C++ exception here, so the frames between unwind with their
// destructors, and the call routine's frame resumes the jump once they have.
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
