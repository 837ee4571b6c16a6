#!/usr/bin/env bash
# The title at start-up, in a real terminal: without an argument the sorted
# image shows, then the finished title, then the menus; with an argument the
# menus come at once and the title never shows. Keys typed while the title
# plays are forgotten when it ends: the first menu stands on "EXIT" and waits.
set -euo pipefail

binary=${1:?usage: test_title.sh BINARY}
server=ravelbox-title-$$
tmux_() { tmux -L "$server" -f /dev/null "$@"; }
trap 'tmux_ kill-server 2>/dev/null || true' EXIT

# Row 15 of the sorted image: the runs of C, D and E.
sorted_row='^C+D+E+$'
# Row 0 of the finished title: the first row of the banner.
title_row='^  ABCDEF     GHI    JK   LM  NOPQRST  UV       WXYZAB    CDEFG   HI   JK'
menu_text='perform sort'

fail() { echo "FAIL: $*" >&2; exit 1; }

# Each run in a session of its own on the one server.
session=0
start() {
    ((session > 0)) && tmux_ kill-session -t "run$session"
    session=$((session + 1))
    tmux_ new-session -d -s "run$session" -x 80 -y 25 "$@"
    tmux_ set-option -t "run$session" remain-on-exit on >/dev/null
}

screen() { tmux_ capture-pane -p -t "run$session"; }
row() { screen | sed -n "$(($1 + 1))p"; }

# Waits up to $2 seconds for row $1 to match $3.
wait_row() {
    local deadline=$((SECONDS + $2))
    while ((SECONDS < deadline)); do
        row "$1" | grep -Eq -- "$3" && return 0
        sleep 0.05
    done
    return 1
}
wait_text() {
    local deadline=$((SECONDS + $1))
    while ((SECONDS < deadline)); do
        screen | grep -Fq -- "$2" && return 0
        sleep 0.05
    done
    return 1
}

# No argument: sorted, then the title (with its credit), then the menus.
start "$binary"
wait_row 15 10 "$sorted_row" || { screen >&2; fail "the sorted image did not show"; }
tmux_ send-keys -t "run$session" Enter Down Down Enter  # typed unseen, during the title
screen | grep -Fq "$menu_text" && fail "menus while the sorted image shows"
wait_row 0 60 "$title_row" || { screen >&2; fail "the title did not come back"; }
for r in 8 16; do
    row $r | grep -Eq -- "$title_row" || fail "banner at row $r incomplete"
done
[[ "$(row 3)" == *D ]] || fail "credit missing from column 78"
screen | grep -Fq "$menu_text" && fail "menus while the finished title stands"
wait_text 10 "$menu_text" || { screen >&2; fail "no menus after the title"; }
row 0 | grep -Eq -- "$title_row" && fail "the title was not cleared for the menus"
sleep 1
[ "$(tmux_ display-message -p -t "run$session" '#{pane_dead}')" = 0 ] ||
    fail "a key typed during the title ended the program"
[[ "$(row 23)" == "Return to DOS."* ]] || { screen >&2; fail "the first menu is not on EXIT"; }
screen | head -n 23 | grep -Fq "random chars" && fail "a key typed during the title opened a menu"

# With an argument: the menus at once, and nothing of the title before them.
start "$binary" skip
deadline=$((SECONDS + 5))
until screen | grep -Fq "$menu_text"; do
    screen | grep -Eq -- "$sorted_row|$title_row|AAAAAAAAAA" && fail "title shown with an argument"
    ((SECONDS < deadline)) || { screen >&2; fail "no menus with an argument"; }
    sleep 0.05
done
echo "ok"
