#!/usr/bin/env bash
# Installs what building and testing dendrokit needs on a fresh Debian
# machine with R: Debian's prebuilt packages where they are recent enough,
# CRAN otherwise. Extra Debian package names (r-cran-ape, valgrind, ...) may
# be given as arguments. Safe to run again: it installs only what is missing.
set -euo pipefail

debian_packages=(r-cran-rcpp "$@")
missing=()
for package in "${debian_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The flat hash maps came with Boost 1.81; Debian's BH is older.
Rscript -e '
  if (!requireNamespace("BH", quietly = TRUE) || packageVersion("BH") < "1.81.0") {
    install.packages("BH", quiet = TRUE)
  }'
