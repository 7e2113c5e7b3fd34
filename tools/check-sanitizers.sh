#!/usr/bin/env bash
# Builds the package with AddressSanitizer and UndefinedBehaviorSanitizer
# into a scratch library (flags from a temporary R_MAKEVARS_USER file; R
# itself is not rebuilt) and runs the whole test suite against it with the
# sanitizer runtimes preloaded. Fails on any sanitizer report and when the
# suite itself fails.
set -uo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# _GLIBCXX_SANITIZE_VECTOR lets AddressSanitizer see reads past a vector's
# size that stay inside its capacity; _GLIBCXX_ASSERTIONS bounds-checks the
# standard containers' subscripts.
flags="-g -O1 -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
flags="$flags -D_GLIBCXX_SANITIZE_VECTOR -D_GLIBCXX_ASSERTIONS"
cat >"$work/Makevars" <<MAKEVARS
CFLAGS = $flags
CXXFLAGS = $flags
CXX11FLAGS = $flags
CXX14FLAGS = $flags
CXX17FLAGS = $flags
CXX20FLAGS = $flags
LDFLAGS = -fsanitize=address,undefined
MAKEVARS
library=$(R_MAKEVARS_USER="$work/Makevars" bash tools/scratch-library.sh) || exit 1

# R is not instrumented: its own allocations look leaked at exit, and leaks
# are valgrind's to judge (tools/check-valgrind.sh). Reports go to files so
# that none is lost in the suite's output.
mkdir "$work/reports"
export ASAN_OPTIONS="detect_leaks=0:detect_odr_violation=0:halt_on_error=1:log_path=$work/reports/asan"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$work/reports/ubsan"
runtimes="$(gcc -print-file-name=libasan.so) $(gcc -print-file-name=libubsan.so)"
echo "Running the test suite against the sanitizer build"
LD_PRELOAD="$runtimes" R_LIBS="$library${R_LIBS:+:$R_LIBS}" Rscript tools/run-tests.R
suite_status=$?

reports=$(find "$work/reports" -type f)
for report in $reports; do
  printf '\n== %s\n' "$(basename "$report")"
  cat "$report"
done
if [ "$suite_status" -ne 0 ] || [ -n "$reports" ]; then
  echo "sanitizer check failed (test run status $suite_status, $(echo "$reports" | grep -c .) report(s))"
  exit 1
fi
echo "sanitizer check passed"
