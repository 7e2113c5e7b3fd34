#!/usr/bin/env bash
# Installs the packages that dendrokit suggests, so that the tests that
# compare its answers with ape, phangorn, castor, TreeTools, TreeDist and
# picante run instead of being skipped, the vignettes build (knitr, rmarkdown and
# pandoc), and R CMD check finds every suggested package without asking a
# package database for it (and qpdf, without which --as-cran warns about a
# package with built vignettes). Debian's prebuilt packages where they
# exist; the peers Debian lacks are built from CRAN (a few minutes, once).
set -euo pipefail
cd "$(dirname "$0")/.."

# castor's and picante's own dependencies come from Debian too, so that only
# the peers themselves are built; Matrix (sparse communities) is Debian's.
bash tools/install-deps.sh r-cran-ape r-cran-phangorn r-cran-tibble r-cran-withr \
  r-cran-knitr r-cran-rmarkdown pandoc qpdf r-cran-rspectra r-cran-jsonlite \
  r-cran-matrix r-cran-vegan r-cran-nlme
cran_peers=(castor TreeTools TreeDist picante)
# The peers not installed yet, on one line.
missing_peers() {
  Rscript -e 'cat(setdiff(commandArgs(TRUE), rownames(installed.packages())))' "${cran_peers[@]}"
}
missing=$(missing_peers)
if [ -n "$missing" ]; then
  echo "Building $missing from CRAN (a few minutes, once)..."
  # shellcheck disable=SC2086 # one argument per package
  Rscript -e 'install.packages(commandArgs(TRUE), quiet = TRUE, Ncpus = parallel::detectCores())' $missing \
    >/dev/null 2>&1 || true
  still_missing=$(missing_peers)
  [ -z "$still_missing" ] ||
    echo "$still_missing could not be installed: the tests that compare with them are skipped"
fi
