# shellcheck shell=bash
# What the watch's end-to-end tests share; source it after lib.sh, the lab
# being the binary under test.

# A panel's page (the 24 rows of the screen from row `top`, counted from 1,
# and the 80 columns from column `from`, counted from 0) against the trace
# replayed to checkpoint k (-1: the end).
expect_page() {
    local routine=$1 top=$2 from=$3 k=$4 what=$5
    "$E2E_BIN" trace "$routine" | python3 "$(dirname "${BASH_SOURCE[0]}")/watch_page.py" "$k" \
        > "$E2E_DIR/want" || e2e_fail "no trace of $routine"
    e2e_screen | sed -n "$top,$((top + 23))p" | python3 -c "
import sys
for line in sys.stdin.read().split('\n')[:24]:
    print(line[$from:$from + 80].ljust(80))" > "$E2E_DIR/got"
    python3 -c "
import sys
want = [l.ljust(80) for l in open('$E2E_DIR/want').read().split('\n')[:24]]
got = open('$E2E_DIR/got').read().split('\n')[:24]
sys.exit(0 if want == got else 1)" || {
        diff "$E2E_DIR/want" "$E2E_DIR/got" | head -6 >&2
        e2e_fail "$routine: $what"
    }
}
