# The colours follow what the terminal says it shows: the status line's
# yellow (VGA colour 14) is 24-bit under COLORTERM=truecolor, SGR 93 where
# 16 colours show, and bold SGR 33 where terminfo gives 8 (TERM=linux), with
# no bright code anywhere. A terminal that shows no colour (an entry with
# none, or a monochrome entry by its name) is a monochrome display: the
# message, exit code 1, the terminal untouched.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init colour-depth
e2e_window 80 25

status_sgr() { e2e_screen_colours | sed -n 25p; }

for entry in "COLORTERM=truecolor 38;2;255;255;85m" "TERM=xterm-256color 93m" "TERM=linux 1m"; do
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

before_stty=$(e2e_stty)
for term in xterm-mono vt100 linux-m; do
    e2e_type_line "clear"
    e2e_run_env "TERM=$term COLORTERM=truecolor" x
    [ "$(e2e_wait_exit)" = 1 ] || e2e_fail "TERM=$term: exit code, want 1"
    e2e_wait_text "Requires EGA or VGA display." 2
    e2e_expect_restored "$before_stty"
done
echo "ok"
