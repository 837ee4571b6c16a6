#!/usr/bin/env bash
# Runs every fuzz target built in BUILD_DIR for SECONDS each, starting from the
# corpus kept in fuzz/corpus/NAME. New inputs go to a scratch folder, never
# into the repository; a crash leaves its input in ARTIFACTS and fails the run.
# Usage: fuzz/run.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build-fuzz}"
seconds="${2:-12}"
scratch="$(mktemp -d)"
artifacts="${ARTIFACTS:-$scratch/artifacts}"
mkdir -p "$artifacts"
trap 'rm -rf "$scratch"' EXIT

status=0
for binary in "$build"/fuzz/fuzz_*; do
    [ -x "$binary" ] || continue
    name="$(basename "$binary")"
    name="${name#fuzz_}"
    mkdir -p "$scratch/$name" "$here/corpus/$name"
    log="$scratch/$name.log"
    if "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$artifacts/$name-" -print_final_stats=1 \
        "$scratch/$name" "$here/corpus/$name" >"$log" 2>&1; then
        runs="$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log" | tail -1)"
        echo "fuzz $name: ${runs:-?} inputs in ${seconds} s, no failure"
    else
        echo "fuzz $name: FAILED (input kept in $artifacts)"
        grep -E 'check failed|ERROR|SUMMARY' "$log" | head -5 || true
        status=1
    fi
done
exit $status
