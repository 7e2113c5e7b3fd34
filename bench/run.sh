#!/usr/bin/env bash
# The benchmark in one command: installs what is missing, builds dendrokit
# from this tree into a scratch library and runs bench/benchmark.R, which
# prints a markdown table, and bench/psock.R (tree indexes sent to socket
# workers); then bench/scaling.R, which writes the time per
# query against tree size to bench/results/, and bench/plot.R, which redraws
# bench/speed.png from bench/results/. `--quick` uses smaller trees;
# `--plot` runs only the scaling series and the plot (about 2 minutes).
#
#   bash bench/run.sh [--quick] [--plot]
#
# ape, phangorn and phytools come from Debian. castor is built from CRAN
# in the background while dendrokit builds, and is left out (its column says
# "not installed") if that takes more than a few minutes. Every peer is
# optional: the run goes on without any of them.
set -euo pipefail
cd "$(dirname "$0")/.."

castor_build_limit=360
plot_only=false
quick=()
for argument in "$@"; do
  case "$argument" in
    --plot) plot_only=true ;;
    --quick) quick=(--quick) ;;
    *) echo "bench: unknown option $argument (expected --quick, --plot)" >&2; exit 2 ;;
  esac
done

bash tools/install-deps.sh r-cran-bench r-cran-ape r-cran-phangorn r-cran-phytools >&2 || {
  echo "bench: installing the peers together failed; trying them one by one" >&2
  bash tools/install-deps.sh r-cran-bench >&2
  for peer in r-cran-ape r-cran-phangorn r-cran-phytools; do
    bash tools/install-deps.sh "$peer" >&2 || echo "bench: $peer could not be installed" >&2
  done
}

work=$(mktemp -d)
library="$work/library"
mkdir "$library"
castor_pid=""
cleanup() {
  if [ -n "$castor_pid" ]; then kill "$castor_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

if ! Rscript -e 'quit(status = !requireNamespace("castor", quietly = TRUE))' 2>/dev/null; then
  echo "bench: building castor from CRAN in the background (at most ${castor_build_limit} s)" >&2
  bash tools/install-deps.sh r-cran-rspectra r-cran-jsonlite >&2 || true
  # Without a lock directory, a build cut short leaves nothing that blocks
  # the next try. Stopping timeout stops the whole build with it.
  timeout "$castor_build_limit" Rscript -e 'install.packages("castor",
    quiet = TRUE, INSTALL_opts = "--no-lock")' >"$work/castor.log" 2>&1 &
  castor_pid=$!
fi

# Built from a copy without the object files that another build may have
# left in src/ (make would reuse them, whatever flags made them), and with
# R's own flags rather than those of a user Makevars.
mkdir "$work/dendrokit"
tar --exclude=./.git --exclude='./src/*.o' --exclude='./src/*.so' -cf - . | tar -C "$work/dendrokit" -xf -
env -u R_MAKEVARS_USER R CMD INSTALL --no-test-load --library="$library" "$work/dendrokit" \
  >"$work/install.log" 2>&1 || {
  cat "$work/install.log" >&2
  exit 1
}
compiler_flags=$(grep -m 1 'tree_queries\.cpp' "$work/install.log" | tr ' ' '\n' |
  grep -E '^-(O|march|mtune|fsanitize|flto|DNDEBUG)' | tr '\n' ' ' | sed 's/ $//')

if [ -n "$castor_pid" ]; then
  # The build must be over before the clocks start: it would take a core.
  wait "$castor_pid" || echo "bench: castor did not build in time; its column will say 'not installed'" >&2
  castor_pid=""
fi

revision=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)
package_files=(src R DESCRIPTION NAMESPACE)
if [ "$revision" != unknown ] && { ! git diff --quiet HEAD -- "${package_files[@]}" ||
  [ -n "$(git ls-files --others --exclude-standard -- "${package_files[@]}")" ]; }; then
  revision="$revision with uncommitted changes"
fi

export R_LIBS="$library${R_LIBS:+:$R_LIBS}"
if ! $plot_only; then
  DENDROKIT_REVISION="$revision" DENDROKIT_COMPILER_FLAGS="${compiler_flags:-unknown}" Rscript bench/benchmark.R "${quick[@]}"
  Rscript bench/psock.R "${quick[@]}"
fi
Rscript bench/scaling.R "${quick[@]}"
Rscript bench/plot.R
