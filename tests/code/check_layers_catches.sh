#!/usr/bin/env bash
# The layer check must fail on an include from a folder above.
set -u
python=$1 check=$2
dir=$(mktemp -d) && trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/sorts" "$dir/ui"
printf '#include "ui/menu.h"\n' >"$dir/sorts/upward.h"
printf '#include "sorts/page_view.h"\n' >"$dir/ui/downward.h"
out=$("$python" "$check" "$dir") && { echo "the check passed an upward include"; exit 1; }
grep -q 'sorts/upward.h:1: src/sorts/ may not include ui/menu.h' <<<"$out" || { echo "unexpected: $out"; exit 1; }
grep -q downward <<<"$out" && { echo "a downward include was refused: $out"; exit 1; }
exit 0
