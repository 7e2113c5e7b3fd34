#!/usr/bin/env bash
# Prints the path of a library that holds dendrokit built from this working
# tree, building it first if no earlier run has. Builds are cached under
# ${DENDROKIT_BUILD_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/dendrokit}, one
# library per revision of what the installed package is made of: the key is
# a hash of the files of DESCRIPTION, NAMESPACE, R/, src/, man/ and inst/
# as they are in the working tree (so a commit and the same files checked out
# elsewhere share a build, an uncommitted edit of them gets a build of its
# own, and an edit of the tests or the tools rebuilds nothing), of the build
# script, of R's version and of the compiler flags R_MAKEVARS_USER names, so
# that a sanitizer build never stands in for a plain one. The demo, the
# tests and the CI steps all ask here, so a revision is built once for all
# of them. Concurrent callers wait for one build (flock); only the four most
# recently used libraries are kept. Progress goes to standard error;
# standard output is the path alone.
#
#   library=$(bash tools/scratch-library.sh)
set -euo pipefail
cd "$(dirname "$0")/.."

cache=${DENDROKIT_BUILD_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/dendrokit}
mkdir -p "$cache"

package_files=()
for path in DESCRIPTION NAMESPACE R src man inst tools/install-scratch-copy.sh; do
  [ ! -e "$path" ] || package_files+=("$path")
done
key=$(
  {
    find "${package_files[@]}" -type f ! -name '*.o' ! -name '*.so' -print0 |
      LC_ALL=C sort -z | xargs -0 sha1sum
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
