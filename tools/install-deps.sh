#!/usr/bin/env bash
# Installs what building and testing dendrokit needs on a fresh Debian
# machine with R: Debian's prebuilt packages where they are recent enough,
# CRAN otherwise. Extra Debian package names (r-cran-ape, valgrind, ...) may
# be given as arguments. Safe to run again: it installs only what is missing.
# Debian packages are installed as root, through sudo when run by another
# user; without sudo it names the packages and the command to install them,
# and fails. An R package from CRAN goes to the first library R can write
# to, else to the user's own library (R_LIBS_USER), which R then finds.
set -euo pipefail

debian_packages=(r-cran-rcpp libfast-float-dev "$@")
missing=()
for package in "${debian_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    as_root=()
  elif command -v sudo >/dev/null 2>&1; then
    echo "install-deps: installing ${missing[*]} with sudo" >&2
    as_root=(sudo)
  else
    echo "install-deps: these Debian packages are missing: ${missing[*]}" >&2
    echo "install-deps: install them as root, then run this again:" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The flat hash maps came with Boost 1.81; Debian's BH is older.
Rscript -e '
  if (!requireNamespace("BH", quietly = TRUE) || packageVersion("BH") < "1.81.0") {
    writable <- .libPaths()[file.access(.libPaths(), 2) == 0]
    library <- if (length(writable) > 0) writable[1] else Sys.getenv("R_LIBS_USER")
    dir.create(library, recursive = TRUE, showWarnings = FALSE)
    install.packages("BH", lib = library, quiet = TRUE)
  }'
