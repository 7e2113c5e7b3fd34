#!/usr/bin/env bash
# Installs what is missing, builds dendrokit into a scratch library (once per
# revision: tools/scratch-library.sh) and runs the demo (tools/demo.R):
# answers on a small and a large tree, and timings.
set -euo pipefail
cd "$(dirname "$0")/.."

echo "Checking that Rcpp and the other build dependencies are installed..."
bash tools/install-deps.sh
library=$(bash tools/scratch-library.sh)
echo "Running the demo"
R_LIBS="$library${R_LIBS:+:$R_LIBS}" Rscript tools/demo.R
