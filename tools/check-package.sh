#!/usr/bin/env bash
# R CMD build, then R CMD check --as-cran (without the checks that need the
# network) of the tarball; fails on any error or warning.
set -euo pipefail
cd "$(dirname "$0")/.."

# The suggested packages too: a check that misses one asks CRAN's package
# database for it, which needs the network.
bash tools/install-suggested.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
R CMD build --no-manual --no-build-vignettes . >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
tarball=$(ls dendrokit_*.tar.gz)
mv "$tarball" "$work/"
export _R_CHECK_CRAN_INCOMING_REMOTE_=false _R_CHECK_CRAN_INCOMING_=false _R_CHECK_FORCE_SUGGESTS_=false
export _R_CHECK_SYSTEM_CLOCK_=false
(cd "$work" && R CMD check --as-cran --no-manual "$tarball") | tee "$work/check.log"
grep -q "Status: OK\|Status: [0-9]* NOTE" "$work/check.log" || { echo "R CMD check found errors or warnings"; exit 1; }
