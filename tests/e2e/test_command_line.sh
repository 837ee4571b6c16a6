# --help, -h and --version answer on standard output and end with 0, in a
# pipe as in a terminal, and never touch the terminal; any other argument
# starts the program without the title.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init command-line

for option in --help -h; do
    out=$("$E2E_BIN" "$option" < /dev/null) || e2e_fail "$option: exit code $?, want 0"
    grep -q "^Usage: ravelbox" <<<"$out" || e2e_fail "$option: no usage: $out"
    grep -q "man ravelbox" <<<"$out" || e2e_fail "$option: no word of the manual"
done
out=$("$E2E_BIN" --version < /dev/null) || e2e_fail "--version: exit code $?, want 0"
grep -qx "ravelbox [0-9][0-9.]*" <<<"$out" || e2e_fail "--version said: $out"

e2e_window 80 25
before_stty=$(e2e_stty)
e2e_run --help
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "--help in a terminal: exit code, want 0"
e2e_wait_text "Usage: ravelbox"
e2e_wait_text "The manual: man ravelbox"
e2e_expect_restored "$before_stty"

e2e_run -H
e2e_wait_text "radix exchange; random chars" 5  # the menus at once: no title
e2e_keys Enter
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "EXIT did not end with 0"
e2e_expect_restored "$before_stty"
echo "ok"
