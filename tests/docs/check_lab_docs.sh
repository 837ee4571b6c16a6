#!/usr/bin/env bash
# The README's lab figures are the lab's own: docs/growth.svg is the plot the
# lab draws now, with its guide lines, and the compare table in the README has
# the figures the lab prints now (all but the plain times, which are one
# machine's, and the widths of their columns).
set -u
lab=$1
root=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/ravelbox-docs.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failed=0

"$lab" growth --plot "$tmp/growth.svg" > /dev/null || { echo "growth failed"; exit 1; }
if ! cmp -s "$tmp/growth.svg" "$root/docs/growth.svg"; then
    echo "docs/growth.svg is not what the lab draws now; make it again with"
    echo "  ravelbox-lab growth --plot docs/growth.svg > /dev/null"
    failed=1
fi

# The guides the curves are read against: n, n log2 n and n^2/2, each a
# dashed line with its name.
[ "$(grep -c '<polyline class="guide"[^>]*stroke-dasharray=' "$root/docs/growth.svg")" = 3 ] ||
    { echo "docs/growth.svg: not the three dashed guide lines"; failed=1; }
for guide in 'n' 'n log₂ n' 'n²/2'; do
    grep -q "class=\"guide\" font-style=\"italic\">$guide</" "$root/docs/growth.svg" ||
        { echo "docs/growth.svg: the guide \"$guide\" is not named"; failed=1; }
done

# The columns that do not depend on the machine: all but the plain time's
# median and range, whose widths move the rest of their line.
figures() { sed -E 's/ +[0-9.]+ +[0-9.]+-[0-9.]+ / /' | tr -s ' '; }
LC_ALL=C.UTF-8 "$lab" compare | figures > "$tmp/now.txt"
awk '/^ravelbox-lab compare: /{on=1} on && /^```$/{exit} on' "$root/README.md" | figures > "$tmp/readme.txt"
if ! diff "$tmp/readme.txt" "$tmp/now.txt" > "$tmp/diff"; then
    echo "README's compare table differs from what the lab prints now:"
    cat "$tmp/diff"
    failed=1
fi
exit "$failed"
