#!/usr/bin/env bash
# R CMD build, knitting the vignettes (vignettes/*.Rmd): their code runs
# here, against the package R CMD build installs for them. Then R CMD check
# --as-cran (without the checks that need the network) of the tarball,
# which still checks the built vignettes are there and indexed but does not
# run their code a second time (--no-vignettes). Fails on any error or
# warning, of the build (a vignette that raises an error) or of the check.
set -euo pipefail
cd "$(dirname "$0")/.."

# The suggested packages too: a check that misses one asks CRAN's package
# database for it, which needs the network; and the vignettes need knitr,
# rmarkdown and pandoc.
bash tools/install-suggested.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "Building the tarball: the package is installed and the vignettes knitted (a few minutes)..."
start=$SECONDS
R CMD build --no-manual . >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
echo "Built in $((SECONDS - start)) s"
tarball=$(ls dendrokit_*.tar.gz)
mv "$tarball" "$work/"
export _R_CHECK_CRAN_INCOMING_REMOTE_=false _R_CHECK_CRAN_INCOMING_=false _R_CHECK_FORCE_SUGGESTS_=false
export _R_CHECK_SYSTEM_CLOCK_=false
(cd "$work" && R CMD check --as-cran --no-manual --no-vignettes "$tarball") | tee "$work/check.log"
grep -q "Status: OK\|Status: [0-9]* NOTE" "$work/check.log" || { echo "R CMD check found errors or warnings"; exit 1; }
