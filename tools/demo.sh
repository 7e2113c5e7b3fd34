#!/usr/bin/env bash
# Installs what is missing, builds dendrokit into a scratch library and runs
# the demo (tools/demo.R): answers on a small and a large tree, and timings.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
library=$(mktemp -d)
trap 'rm -rf "$library"' EXIT
echo "Building dendrokit into a scratch library (about a minute)..."
bash tools/install-scratch-copy.sh "$library"
R_LIBS="$library${R_LIBS:+:$R_LIBS}" Rscript tools/demo.R
