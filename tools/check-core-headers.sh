#!/usr/bin/env bash
# Checks the layout of src/: the core (src/core/) knows nothing of R, and
# src/Makevars and DESIGN.md's source map name exactly the files there are.
#   1. no #include line of a core file names an R or Rcpp header (R.h,
#      Rinternals.h, Rdefines.h, Rmath.h, R_ext/..., Rcpp...);
#   2. every core .cpp and .h compiles (-fsyntax-only) with only src/, the
#      Boost headers of BH and the system's headers on the include path, so
#      that an R header reached through another header fails too;
#   3. every .cpp under src/ has its object in the OBJECTS of src/Makevars,
#      and every object listed there has its .cpp;
#   4. the source map of DESIGN.md has a row for every .h and .cpp under
#      src/, under the heading of its folder, and no other.
# Exits non-zero when any check fails.
#
#   bash tools/check-core-headers.sh
set -uo pipefail
cd "$(dirname "$0")/.."

failed=0
fail() {
  echo "  FAILED: $*"
  failed=1
}

core_files=$(find src/core -type f \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort)
[ -n "$core_files" ] || { echo "check-core-headers: no files under src/core"; exit 1; }
count=$(echo "$core_files" | wc -l)

echo "1. #include lines of the $count core files name no R or Rcpp header"
r_header='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](R\.h|Rinternals\.h|Rdefines\.h|Rmath\.h|R_ext/[^>"]*|Rcpp[^>"]*)[>"]'
found=$(echo "$core_files" | xargs grep -nE "$r_header")
[ -z "$found" ] || fail "R headers included by the core:"$'\n'"$found"

echo "2. each core file compiles with src/, BH and the system headers alone (no R include path)"
boost=$(Rscript -e 'cat(system.file("include", package = "BH"))')
if [ -z "$boost" ]; then
  fail "the BH package (Boost headers) is missing"
else
  compiler=${CXX:-g++}
  for file in $core_files; do
    language=c++
    [ "${file##*.}" = h ] && language=c++-header
    if ! output=$("$compiler" -std=c++17 -fsyntax-only -x "$language" -Isrc -isystem "$boost" "$file" 2>&1); then
      fail "$file does not compile without R:"$'\n'"$(echo "$output" | head -n 20)"
    fi
  done
fi

echo "3. the OBJECTS of src/Makevars are the .cpp files under src/"
listed=$(sed -n '/^OBJECTS[[:space:]]*=/,/[^\\]$/p' src/Makevars | tr ' \\' '\n\n' | grep '\.o$' | LC_ALL=C sort)
present=$(cd src && find . -name '*.cpp' | sed 's|^\./||; s|\.cpp$|.o|' | LC_ALL=C sort)
unlisted=$(LC_ALL=C comm -13 <(echo "$listed") <(echo "$present"))
missing=$(LC_ALL=C comm -23 <(echo "$listed") <(echo "$present"))
[ -z "$unlisted" ] || fail "sources whose objects src/Makevars does not list:"$'\n'"$unlisted"
[ -z "$missing" ] || fail "objects src/Makevars lists without a source:"$'\n'"$missing"

echo "4. DESIGN.md's source map names the files under src/, each under its folder"
# Rows of a folder follow its heading row (| **`src/core/text/`**: ... |,
# or | **`src/`**: ... | for the top);
# a row `name.h/.cpp` stands for both files.
mapped=$(awk -F'|' '
  /^\| \*\*`src\// { match($2, /`src\/[^`]*`/); folder = substr($2, RSTART + 5, RLENGTH - 6); mapping = 1; next }
  /^\| \*\*/ { mapping = 0; next }
  mapping && /^\| `/ {
    name = $2; gsub(/[` ]/, "", name)
    if (name ~ /\.h\/\.cpp$/) { sub(/\.h\/\.cpp$/, "", name); print folder name ".h"; print folder name ".cpp" }
    else print folder name
  }' DESIGN.md | LC_ALL=C sort)
files=$(cd src && find . -type f \( -name '*.h' -o -name '*.cpp' \) | sed 's|^\./||' | LC_ALL=C sort)
unmapped=$(LC_ALL=C comm -13 <(echo "$mapped") <(echo "$files"))
stale=$(LC_ALL=C comm -23 <(echo "$mapped") <(echo "$files"))
[ -z "$unmapped" ] || fail "files without a row in DESIGN.md's source map:"$'\n'"$unmapped"
[ -z "$stale" ] || fail "rows of DESIGN.md's source map without their file:"$'\n'"$stale"

if [ "$failed" -ne 0 ]; then
  echo "core header check failed"
  exit 1
fi
echo "core header check passed: $count core files without R, $(echo "$present" | wc -l) sources built and mapped"
