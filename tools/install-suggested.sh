#!/usr/bin/env bash
# Installs the packages that dendrokit suggests, so that the tests that
# compare its answers with ape, phangorn, castor and picante run instead of being
# skipped, the vignettes build (knitr, rmarkdown and pandoc), and R CMD
# check finds every suggested package without asking a package database
# for it (and qpdf, without which --as-cran warns about a package with
# built vignettes). Debian's prebuilt packages where they exist;
# castor, which Debian lacks, is built from CRAN (a few minutes, once).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh r-cran-ape r-cran-phangorn r-cran-tibble r-cran-withr \
  r-cran-knitr r-cran-rmarkdown pandoc qpdf
if ! Rscript -e 'quit(status = !requireNamespace("castor", quietly = TRUE))' 2>/dev/null; then
  # castor's own dependencies from Debian first, so that only castor is built.
  bash tools/install-deps.sh r-cran-rspectra r-cran-jsonlite || true
  echo "Building castor from CRAN (a few minutes, once)..."
  Rscript -e 'install.packages("castor", quiet = TRUE)' >/dev/null 2>&1 ||
    echo "castor could not be installed: the tests that compare with it are skipped"
fi
# picante (the diversity measures' peer), which Debian lacks, is built the
# same way, with vegan and nlme (its dependencies) from Debian; Matrix
# (sparse communities) is Debian's.
bash tools/install-deps.sh r-cran-matrix r-cran-vegan r-cran-nlme || true
if ! Rscript -e 'quit(status = !requireNamespace("picante", quietly = TRUE))' 2>/dev/null; then
  echo "Building picante from CRAN (a minute, once)..."
  Rscript -e 'install.packages("picante", quiet = TRUE)' >/dev/null 2>&1 ||
    echo "picante could not be installed: the tests that compare with it are skipped"
fi
