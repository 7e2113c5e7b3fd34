#!/usr/bin/env bash
# Installs what is missing, builds dendrokit into a scratch library (once per
# revision: tools/scratch-library.sh) and runs the whole test suite. The last
# line reads "tests: N passed, M failed"; the exit status is non-zero on any
# failure, error or warning.
set -euo pipefail
cd "$(dirname "$0")/.."

echo "Checking the packages the tests need (the first run installs them: a few minutes)..."
bash tools/install-suggested.sh
library=$(bash tools/scratch-library.sh) || {
  echo "tests: 0 passed, 1 failed"
  exit 1
}
echo "Running the test suite (about a minute; one line per test file)"
R_LIBS="$library${R_LIBS:+:$R_LIBS}" Rscript tools/run-tests.R
