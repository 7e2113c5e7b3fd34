#!/usr/bin/env bash
# Installs what is missing, builds dendrokit into a scratch library and runs
# the whole test suite. The last line reads "tests: N passed, M failed"; the
# exit status is non-zero on any failure, error or warning.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-suggested.sh
library=$(mktemp -d)
trap 'rm -rf "$library"' EXIT
bash tools/install-scratch-copy.sh "$library" || {
  echo "tests: 0 passed, 1 failed"
  exit 1
}
R_LIBS="$library${R_LIBS:+:$R_LIBS}" Rscript tools/run-tests.R
