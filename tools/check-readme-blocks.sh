#!/usr/bin/env bash
# Installs what is missing, builds dendrokit into a scratch library (once per
# revision) and runs every ```r block of README.md in a fresh R process
# (tools/check-readme-blocks.R). Fails if a block raises an error or prints
# other output than it shows.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-suggested.sh
library=$(bash tools/scratch-library.sh)
R_LIBS="$library${R_LIBS:+:$R_LIBS}" Rscript tools/check-readme-blocks.R README.md
