# A terminal smaller than 80x25 cannot give video mode 3: the message, exit
# code 2, the terminal untouched.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init small-terminal

e2e_window 80 25
for size in "80 24" "79 25" "20 10"; do
    e2e_resize $size
    sleep 0.1
    before_stty=$(e2e_stty)
    e2e_run x
    code=$(e2e_wait_exit)
    [ "$code" = 2 ] || e2e_fail "$size: exit code $code, want 2"
    e2e_wait_text "Can't set video mode 3."
    e2e_expect_restored "$before_stty"
done
echo "ok"
