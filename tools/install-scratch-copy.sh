#!/usr/bin/env bash
# Installs dendrokit from a copy of the working tree into the library given
# as the only argument, with whatever compiler flags R_MAKEVARS_USER names.
# The copy leaves out the object files a plain build may have left in src/,
# which make would otherwise reuse whatever flags they were built with.
set -euo pipefail
cd "$(dirname "$0")/.."

library=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/dendrokit" && mkdir -p "$library"
tar --exclude=./.git --exclude='./src/*.o' --exclude='./src/*.so' --exclude='./src/*.dll' -cf - . |
  tar -C "$work/dendrokit" -xf -
# Every core compiles: the sources are many small files.
MAKEFLAGS=${MAKEFLAGS:--j$(nproc)} R CMD INSTALL --no-test-load --library="$library" "$work/dendrokit" >"$work/install.log" 2>&1 || {
  cat "$work/install.log"
  exit 1
}
