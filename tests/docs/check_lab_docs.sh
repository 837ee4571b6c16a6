#!/usr/bin/env bash
# The README's lab figures are the lab's own: docs/growth.svg is the plot the
# lab draws now, and the compare table in the README has the figures the lab
# prints now (all but the times, which are one machine's).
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

# The columns that do not depend on the machine: all but "plain time".
figures() { sed -E 's/ +[0-9.]+ (us|ms) +/ /'; }
"$lab" compare | figures > "$tmp/now.txt"
awk '/^ravelbox-lab compare: /{on=1} on && /^```$/{exit} on' "$root/README.md" | figures > "$tmp/readme.txt"
if ! diff "$tmp/readme.txt" "$tmp/now.txt" > "$tmp/diff"; then
    echo "README's compare table differs from what the lab prints now:"
    cat "$tmp/diff"
    failed=1
fi
exit "$failed"
