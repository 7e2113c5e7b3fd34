#!/usr/bin/env bash
# Runs the whole test suite with R under valgrind's memcheck, against a
# plain build of the package in a scratch library. Fails on any invalid read
# or write, use of uninitialised memory or bad free, and on blocks definitely
# or indirectly lost that the package allocated (tools/valgrind-findings.R);
# fails too when the suite itself fails.
set -uo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh valgrind || exit 1
library=$(bash tools/scratch-library.sh) || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every call is some fifty times slower under memcheck: tests that make
# thousands of calls scale themselves down when this is set.
export DENDROKIT_UNDER_VALGRIND=true
# Leaks are judged from the report, by where they were allocated; the exit
# code counts the other errors. A deep stack keeps the package's frames in
# sight behind the allocator's and the standard library's.
memcheck="valgrind --tool=memcheck --leak-check=full --errors-for-leak-kinds=none
  --error-exitcode=99 --num-callers=40 --xml=yes --xml-file=$work/memcheck.xml"
echo "Running the test suite under valgrind memcheck (several minutes)"
R_LIBS="$library${R_LIBS:+:$R_LIBS}" R -d "$memcheck" --vanilla --no-echo -f tools/run-tests.R
suite_status=$?

Rscript tools/valgrind-findings.R "$work/memcheck.xml"
findings_status=$?

if [ "$suite_status" -ne 0 ] || [ "$findings_status" -ne 0 ]; then
  echo "valgrind check failed (test run status $suite_status)"
  exit 1
fi
echo "valgrind check passed"
