# The colours follow what the terminal says it shows: the status line's
# yellow (VGA colour 14) is 24-bit under COLORTERM=truecolor, SGR 93 where
# 16 colours show, and bold SGR 33 where terminfo gives 8 (TERM=linux, and
# TERM=vt100, whose entry gives none), with no bright code anywhere.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init colour-depth
e2e_window 80 25

status_sgr() { e2e_screen_colours | sed -n 25p; }

for entry in "COLORTERM=truecolor 38;2;255;255;85m" "TERM=xterm-256color 93m" \
             "TERM=linux 1m" "TERM=vt100 1m"; do
    set -- $entry
    e2e_run_env "$1" x
    e2e_wait_text "radix exchange; random chars"
    sleep 0.2
    line=$(status_sgr)
    grep -qF "[$2" <<<"$line" || e2e_fail "$1: status line $(cat -v <<<"$line")"
    if [ "$2" = 1m ]; then
        grep -qF "[33m" <<<"$line" || e2e_fail "$1: no yellow: $(cat -v <<<"$line")"
        e2e_screen_colours | grep -qE $'\e\\[(9[0-7]|10[0-7])m' && e2e_fail "$1: a bright colour code was sent"
    else
        grep -qF $'\e[1m' <<<"$line" && e2e_fail "$1: bold, with more than 8 colours"
    fi
    e2e_keys Enter
    [ "$(e2e_wait_exit)" = 0 ] || e2e_fail "$1: EXIT did not end with 0"
done
echo "ok"
