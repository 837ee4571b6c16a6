# Standard output that takes nothing: what both programs print there (--help,
# --version, a table) and that never arrives ends with one line on standard
# error and exit code 1, never 0. The outputs that fail: a pipe whose reader
# has gone (SIGPIPE ignored, as a parent may leave it; with its default the
# program dies of it, also never 0), and, where the test may make device
# nodes, a node like /dev/full made in the scratch folder.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init write-errors
lab=$(dirname "$E2E_BIN")/ravelbox-lab
[ -x "$lab" ] || e2e_fail "no ravelbox-lab beside $E2E_BIN"

# Runs the words with standard output on a pipe nobody reads; prints the
# exit status (negative: the signal) and what came on standard error.
closed_pipe() {
    local keep_sigpipe=$1
    shift
    python3 - "$keep_sigpipe" "$@" <<'PY'
import os, subprocess, sys
r, w = os.pipe()
os.close(r)
# Python ignores SIGPIPE; restore_signals puts the default back in the child.
p = subprocess.run(sys.argv[2:], stdout=w, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                   restore_signals=sys.argv[1] == "default")
sys.stdout.write("%d\n%s" % (p.returncode, p.stderr.decode()))
PY
}

full=
if [ "$(id -u)" = 0 ] && mknod "$E2E_DIR/full" c 1 7 2>/dev/null; then full=$E2E_DIR/full; fi

tried=0
while IFS='|' read -r name args; do
    [ -n "$name" ] || continue
    binary=$E2E_BIN
    [ "$name" = ravelbox-lab ] && binary=$lab
    # shellcheck disable=SC2086
    set -- $args
    what="$name $*"

    out=$(closed_pipe ignored "$binary" "$@")
    [ "$(sed -n 1p <<<"$out")" = 1 ] || e2e_fail "$what, closed pipe: exit $(sed -n 1p <<<"$out"), want 1"
    [ "$(sed -n '2,$p' <<<"$out")" = "$name: can't write standard output: Broken pipe" ] ||
        e2e_fail "$what, closed pipe: said $(sed -n '2,$p' <<<"$out")"
    code=$(closed_pipe default "$binary" "$@" | sed -n 1p)
    [ "$code" != 0 ] || e2e_fail "$what, closed pipe with SIGPIPE's default: exit 0"

    if [ -n "$full" ]; then
        "$binary" "$@" >"$full" 2>"$E2E_DIR/err" </dev/null
        code=$?
        [ "$code" = 1 ] || e2e_fail "$what > full device: exit $code, want 1"
        [ "$(cat "$E2E_DIR/err")" = "$name: can't write standard output: No space left on device" ] ||
            e2e_fail "$what > full device: said $(cat "$E2E_DIR/err")"
    fi
    tried=$((tried + 1))
done <<'CASES'
ravelbox|--help
ravelbox|-h
ravelbox|--version
ravelbox-lab|--help
ravelbox-lab|--version
ravelbox-lab|compare --help
ravelbox-lab|compare --count 64
CASES

if [ -n "$full" ]; then
    echo "ok: $tried outputs, on a closed pipe and a full device"
else
    echo "ok: $tried outputs, on a closed pipe (no device node here: not root)"
fi
