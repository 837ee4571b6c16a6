# Standard output that is not a terminal (a pipe) answers as a monochrome
# display: exactly the message and a line end, exit code 1, the terminal on
# standard input untouched.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init not-a-terminal

expected=$(printf 'Requires EGA or VGA display.\n' | od -An -c)

# Outside any terminal, as a pipeline.
"$E2E_BIN" x < /dev/null | cat > "$E2E_DIR/piped"
code=${PIPESTATUS[0]}
[ "$code" = 1 ] || e2e_fail "exit code $code, want 1"
[ "$(od -An -c < "$E2E_DIR/piped")" = "$expected" ] || e2e_fail "output: $(od -An -c < "$E2E_DIR/piped")"

# From a terminal: standard input is one, standard output a pipe.
e2e_window 80 25
before_stty=$(e2e_stty)
e2e_type_line "sh -c '{ $E2E_BIN x; echo \$? > $E2E_DIR/code; } | cat > $E2E_DIR/out; mv $E2E_DIR/code $E2E_DIR/exit_code'"
[ "$(e2e_wait_exit)" = 1 ] || e2e_fail "exit code, want 1"
[ "$(od -An -c < "$E2E_DIR/out")" = "$expected" ] || e2e_fail "output: $(od -An -c < "$E2E_DIR/out")"
e2e_expect_restored "$before_stty"

# TERM=dumb is no colour display either.
rm -f "$E2E_DIR/exit_code"
e2e_type_line "TERM=dumb sh -c '$E2E_BIN x; echo \$? > $E2E_DIR/code; mv $E2E_DIR/code $E2E_DIR/exit_code'"
[ "$(e2e_wait_exit)" = 1 ] || e2e_fail "TERM=dumb: exit code, want 1"
e2e_wait_text "Requires EGA or VGA display."
echo "ok"
