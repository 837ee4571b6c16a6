#!/usr/bin/env bash
# The README's lab figures are the lab's own: docs/growth.svg is the plot the
# lab draws now, with its guide lines, and the compare table in the README has
# the figures the lab prints now (all but the plain times, which are one
# machine's, and the widths of their columns); the manual's word on which
# routines make no exchanges is what compare counts.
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
# The manual names every routine that shows 0 exchanges, and no other, where
# it says why (under FIGURES, "exchanges"): the figures are compare's own.
"$lab" compare --format csv > "$tmp/compare.csv" || { echo "compare --format csv failed"; exit 1; }
awk '/^\.B exchanges$/{on=1; next} on && /^\.TP/{exit} on' "$root/ravelbox-lab.1" |
    tr 'A-Z' 'a-z' > "$tmp/exchanges.txt"
[ -s "$tmp/exchanges.txt" ] || { echo "ravelbox-lab.1 has no paragraph on exchanges"; failed=1; }
while IFS=$'\t' read -r routine exchanges; do
    named=0
    grep -qiF -- "$routine" "$tmp/exchanges.txt" && named=1
    if [ "$exchanges" = 0 ] && [ $named = 0 ]; then
        echo "ravelbox-lab.1 does not say why $routine shows 0 exchanges"
        failed=1
    elif [ "$exchanges" != 0 ] && [ $named = 1 ]; then
        echo "ravelbox-lab.1 names $routine among the routines without exchanges; it makes $exchanges"
        failed=1
    fi
done < <(awk -F, 'NR == 1 {for (i = 1; i <= NF; i++) col[$i] = i; next}
                  {print $col["routine"] "\t" $col["exchanges"]}' "$tmp/compare.csv")
exit "$failed"
