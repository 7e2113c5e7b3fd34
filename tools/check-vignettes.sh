#!/usr/bin/env bash
# Knits every vignette (vignettes/*.Rmd) in a fresh R process, as R CMD
# build does, against the library given as the only argument, in which
# dendrokit is installed (knitr, rmarkdown and pandoc must be there too:
# tools/install-suggested.sh). Prints each one's time; fails if any raises
# an error, printing its log.
#
#   bash tools/check-vignettes.sh /path/to/scratch/library
set -euo pipefail
cd "$(dirname "$0")/.."

library=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for vignette in vignettes/*.Rmd; do
  start=$SECONDS
  # A copy is knitted, since knitr leaves its code (.R) beside the source.
  cp "$vignette" "$work/"
  if R_LIBS="$library${R_LIBS:+:$R_LIBS}" Rscript -e \
    'arguments <- commandArgs(trailingOnly = TRUE); tools::buildVignette(arguments[[1]], dir = arguments[[2]], tangle = FALSE)' \
    "$work/$(basename "$vignette")" "$work" >"$work/log" 2>&1; then
    echo "$vignette: ok ($((SECONDS - start)) s)"
  else
    echo "$vignette: FAILED ($((SECONDS - start)) s)"
    cat "$work/log"
    failed=$((failed + 1))
  fi
done
echo "vignettes: $(ls vignettes/*.Rmd | wc -l) run, $failed failed"
[ "$failed" -eq 0 ]
