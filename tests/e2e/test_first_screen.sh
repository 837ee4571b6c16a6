# The first screen, cell by cell: the main menu at the top left with "EXIT"
# highlighted, the help line and the status line, in 16 colours and in the
# VGA's own 24-bit colours.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init first-screen
e2e_window 80 25

items=("EXIT" "set input" "perform sort" "choose sort algorithm" "slow motion factor"
       "choose text filter" "choose colors")

check_screen() {  # red, light gray, black, yellow as the terminal reports them
    local red=$1 gray=$2 black=$3 yellow=$4 row
    e2e_parse_screen
    e2e_expect_cells 0 0 "$(printf ' %-22s' "EXIT")" "$red" "$gray"
    for ((row = 1; row < ${#items[@]}; row++)); do
        e2e_expect_cells "$row" 0 "$(printf ' %-22s' "${items[$row]}")" "$gray" "$red"
    done
    e2e_expect_cells 0 23 "$(printf '%57s' '')" "$gray" "$black"
    e2e_expect_cells 23 0 "Return to DOS." "$gray" "$black"
    e2e_expect_cells 24 0 "radix exchange; random chars" "$yellow" "$black"
}

e2e_run x
e2e_wait_text "radix exchange; random chars"
sleep 0.2
check_screen 1 7 0 11
e2e_keys Enter
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "EXIT did not end with 0"

e2e_run_env "COLORTERM=truecolor" x
e2e_wait_text "radix exchange; random chars"
sleep 0.2
check_screen rgb:aa0000 rgb:aaaaaa rgb:000000 rgb:ffff55
e2e_keys Enter
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "EXIT did not end with 0"
echo "ok"
