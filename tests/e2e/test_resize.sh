# Resizing: smaller than 80x25 shows a notice asking for a larger terminal,
# wrapped within its width, and keys typed on it are dropped; back at 80x25
# or more the whole screen is drawn again, nothing lost; on a larger terminal
# the screen stands at the top left with nothing beside it.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init resize
e2e_window 80 25

e2e_run x
e2e_wait_text "radix exchange; random chars"
e2e_keys Down Down Down Enter  # the algorithm menu opens beside the main menu
e2e_wait_text "bubble sort"
e2e_wait_text "Sort on bits in keys"  # the help line may come a frame after the menu
e2e_screen > "$E2E_DIR/before"

e2e_resize 60 20
e2e_wait_text "Please make the terminal at least 80x25"
# Keys on the notice act on nothing: each rings and is dropped, so the menu
# behind it is where it was (the screen compared below).
e2e_count_bells
e2e_keys Down Down Enter
sleep 0.3
[ "$(e2e_bells)" -ge 1 ] || e2e_fail "no bell for the keys on the notice"
# Narrower than the notice: it wraps, and the size it asks for stays whole.
e2e_resize 20 10
e2e_wait_text "80x25 (it is 20x10)."
e2e_screen | head -2 | grep -qx "terminal at least *" || e2e_fail "the notice is not wrapped"
e2e_resize 80 25
e2e_wait_text "bubble sort"
# The redraw may reach tmux in more than one read: wait for it whole.
for _ in $(seq 20); do
    e2e_screen > "$E2E_DIR/after"
    cmp -s "$E2E_DIR/before" "$E2E_DIR/after" && break
    sleep 0.1
done
diff "$E2E_DIR/before" "$E2E_DIR/after" >&2 || e2e_fail "screen not the same after the resize"

e2e_resize 100 30
sleep 0.3
e2e_parse_screen
e2e_expect_cells 24 0 "radix exchange; random chars" 11 0
# tmux reports erased cells without their colour, so only their blankness
# is checked here; the unit tests check that they are erased to black.
e2e_screen > "$E2E_DIR/larger"
head -25 "$E2E_DIR/larger" | cut -c1-80 | diff "$E2E_DIR/before" - >&2 ||
    e2e_fail "screen not the same on a larger terminal"
if cut -c81- "$E2E_DIR/larger" | grep -q '[^ ]' || tail -n +26 "$E2E_DIR/larger" | grep -q '[^ ]'; then
    e2e_fail "something beside or below the screen"
fi

e2e_keys Enter  # radix exchange chosen; back at the main menu
e2e_keys Up Up Up Enter
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "EXIT did not end with 0"
echo "ok"
