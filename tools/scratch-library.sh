#!/usr/bin/env bash
# Prints the path of a library that holds dendrokit built from this working
# tree, building it first if no earlier run has. Builds are cached under
# ${DENDROKIT_BUILD_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/dendrokit}, one
# library per revision: the key is a hash of every file git tracks or would
# track (so a commit and the same tree checked out elsewhere share a build,
# and an uncommitted edit gets a build of its own), of R's version and of
# the compiler flags R_MAKEVARS_USER names, so that a sanitizer build never
# stands in for a plain one. The demo, the tests and the CI steps all ask
# here, so a revision is built once for all of them. Concurrent callers wait
# for one build (flock); only the four most recently used libraries are kept.
# Progress goes to standard error; standard output is the path alone.
#
#   library=$(bash tools/scratch-library.sh)
set -euo pipefail
cd "$(dirname "$0")/.."

cache=${DENDROKIT_BUILD_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/dendrokit}
mkdir -p "$cache"

tree_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard
  else
    find . -path ./.git -prune -o -type f -print0
  fi
}
key=$(
  {
    tree_files | LC_ALL=C sort -z | xargs -0 sha1sum 2>/dev/null
    R --version | head -n 1
    [ -z "${R_MAKEVARS_USER:-}" ] || cat "$R_MAKEVARS_USER"
  } | sha1sum | cut -c1-16
)
library="$cache/library-$key"
revision=$(git rev-parse --short HEAD 2>/dev/null || echo "a copy without git")

exec 9>"$cache/library-$key.lock"
flock 9
if [ -f "$library/dendrokit/DESCRIPTION" ]; then
  echo "Using the build of dendrokit at $revision from $library" >&2
  touch "$library"
else
  echo "Building dendrokit at $revision into $library (a minute or two)..." >&2
  start=$SECONDS
  rm -rf "$library.partial"
  bash tools/install-scratch-copy.sh "$library.partial" >&2
  mv "$library.partial" "$library"
  echo "Built in $((SECONDS - start)) s" >&2
fi
flock -u 9

# Newest first: a library another caller is using is among the newest.
ls -1dt "$cache"/library-*/ 2>/dev/null | sed 's|/$||' | grep -v '\.partial$' | tail -n +5 | while read -r old; do
  rm -rf "$old" "$old.lock"
done
echo "$library"
