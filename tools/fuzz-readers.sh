#!/usr/bin/env bash
# Builds the libFuzzer target of the tree-text library (fuzz/, the readers
# and the writer without R) with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs it for a bounded time on one core, from the seed corpus in
# fuzz/corpus (which it leaves as it is). Fails when the target finds an
# input that crashes it, leaks, runs out of time or memory, or breaks its
# property (see fuzz/tree_text_fuzzer.cpp); the input is then kept in the
# printed directory and shown.
#
#   bash tools/fuzz-readers.sh [SECONDS]     (default 180)
set -uo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-180}
bash tools/install-deps.sh clang-14 libclang-rt-14-dev || exit 1
boost=$(Rscript -e 'cat(system.file("include", package = "BH"))')
[ -n "$boost" ] || { echo "fuzz-readers: the BH package (Boost headers) is missing"; exit 1; }

work=$(mktemp -d)
sources=()
# The readers and the writer, the edge-list walk the writer takes, and the
# refusals and interrupt check they share: folders of the core, without R.
for folder in text edges common; do
  sources+=(src/core/"$folder"/*.cpp)
done
echo "Building the fuzz target"
if ! clang++-14 -std=c++17 -g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined \
  -fno-sanitize-recover=all -D_GLIBCXX_ASSERTIONS -Wall -Wextra -Isrc -isystem "$boost" \
  fuzz/tree_text_fuzzer.cpp "${sources[@]}" -o "$work/tree_text_fuzzer"; then
  echo "fuzz-readers: the build failed"
  exit 1
fi

mkdir -p "$work/corpus" "$work/findings"
echo "Fuzzing the readers and the writer for $seconds s (found inputs go to $work/findings)"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 "$work/tree_text_fuzzer" "$work/corpus" fuzz/corpus \
  -dict=fuzz/tree_text.dict -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$work/findings/" 2>&1 | tail -n 40
status=${PIPESTATUS[0]}
findings=$(find "$work/findings" -type f)
for finding in $findings; do
  printf '\n== %s\n' "$finding"
  od -c "$finding" | head -n 20
done
if [ "$status" -ne 0 ] || [ -n "$findings" ]; then
  echo "fuzz check failed (status $status); inputs kept in $work/findings"
  exit 1
fi
rm -rf "$work"
echo "fuzz check passed"
