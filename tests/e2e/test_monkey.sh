# A monkey at the keyboard: for MONKEY_SECONDS (15 unless set; CI runs 120)
# random keys, escape sequences, raw bytes, Ctrl-C and resizes go into the
# running program, mixed with walks through the menus that perform sorts at
# random settings. Reproducible: MONKEY_SEED (1 unless set) fixes every choice.
# The program must never die but through EXIT (code 0, the terminal put
# back; it is then started again), its memory must not grow, and at the end
# EXIT must still work.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init monkey
seconds=${MONKEY_SECONDS:-15}
seed=${MONKEY_SEED:-1}
RANDOM=$seed
echo "monkey: seed $seed, $seconds s"

# The menus' lengths, from the tables through the lab built beside the
# program: the algorithm menu offers every routine, the filter menu every
# filter, as the lab's JSON and its refusal of a filter list them.
lab="$(dirname "$E2E_BIN")/ravelbox-lab"
[ -x "$lab" ] || e2e_fail "no ravelbox-lab beside $E2E_BIN"
algorithm_items=$("$lab" compare --count 2 --format json |
    python3 -c 'import json, sys; print(len(json.load(sys.stdin)["routines"]))') ||
    e2e_fail "the lab's JSON did not list the routines"
filter_items=$("$lab" compare --filter '?' 2>&1 | sed -n 's/.*; the filters are: //p' |
    awk -F', ' '{ print NF }')
[ "${algorithm_items:-0}" -gt 1 ] && [ "${filter_items:-0}" -gt 1 ] ||
    e2e_fail "menus of $algorithm_items routines and ${filter_items:-no} filters"

e2e_window 80 25

# A text file, and a name that cannot be opened, for the file prompt.
printf 'The quick brown fox\r\njumps over the lazy dog.\r\n\032after the end\n' > "$E2E_DIR/text.txt"
mkdir "$E2E_DIR/a dir"

keys_sent=0
sorts=0
exits=0
starts=0
resizes=0
rss_bound_kb=4096
rss_growth_max=0

send() {  # tmux key names, or -l and literal text
    if [ "$1" = -l ]; then
        e2e_keys -l -- "$2"
        keys_sent=$((keys_sent + ${#2}))
    else
        e2e_keys "$@"
        keys_sent=$((keys_sent + $#))
    fi
}
send_hex() {
    e2e_tmux send-keys -t e2e -H "$@"
    keys_sent=$((keys_sent + $#))
}
pick() {  # one of the arguments
    local args=("$@")
    printf '%s' "${args[$((RANDOM % ${#args[@]}))]}"
}

rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null; }

# The program runs as the pane's own command, never under an interactive
# shell: keys still in flight when it ends must not reach a shell. The script
# keeps the terminal's mode from before and after, and then sleeps; a Ctrl-C
# or Ctrl-Z that the terminal turns into a signal by then must not end the
# pane either (a caught signal is back to its default in the program).
cat > "$E2E_DIR/monkey_run.sh" <<EOF
trap true INT QUIT TSTP
stty -g > stty.before
sh -c 'echo \$\$ > pid; exec "\$0" x' $(e2e_quote "$E2E_BIN")
echo \$? > code.tmp
stty -g > stty.after
mv code.tmp exit_code
while :; do sleep 1000; done
EOF

start_program() {
    e2e_resize 80 25
    rm -f "$E2E_DIR/exit_code" "$E2E_DIR/pid" "$E2E_DIR"/stty.*
    e2e_tmux respawn-pane -k -t e2e -c "$E2E_DIR" "sh monkey_run.sh"
    e2e_wait_text "radix exchange" 10
    pid=$(cat "$E2E_DIR/pid") || e2e_fail "no program running"
    starts=$((starts + 1))
    started_at=$SECONDS
    rss_base=
}

# After an end: it must have been EXIT, with the terminal put back.
check_ended() {
    [ -f "$E2E_DIR/exit_code" ] || return 1
    local code
    code=$(cat "$E2E_DIR/exit_code")
    [ "$code" = 0 ] || e2e_fail "the program died (exit status $code); seed $seed"
    [ "$(cat "$E2E_DIR/stty.after")" = "$(cat "$E2E_DIR/stty.before")" ] ||
        e2e_fail "termios not restored after EXIT; seed $seed"
    sleep 0.2
    [ "$(e2e_pane_flag alternate_on)" = 0 ] || e2e_fail "EXIT left the alternate screen on"
    [ "$(e2e_pane_flag cursor_flag)" = 1 ] || e2e_fail "EXIT left the cursor hidden"
    exits=$((exits + 1))
    return 0
}

help_line() { e2e_screen | sed -n 24p; }
at_main_menu() {
    case "$(help_line)" in
        "Return to DOS."* | "Specify source of input"* | "Perform sort using"* | \
            "Pick an algorithm"* | "Pick a value to slow"* | "Select a filter"* | \
            "Choose colors for the page"*) return 0 ;;
    esac
    return 1
}
main_item() {
    case "$(help_line)" in
        "Return to DOS."*) echo 0 ;;
        "Specify source of input"*) echo 1 ;;
        "Perform sort using"*) echo 2 ;;
        "Pick an algorithm"*) echo 3 ;;
        "Pick a value to slow"*) echo 4 ;;
        "Select a filter"*) echo 5 ;;
        *) echo 6 ;;
    esac
}

# From the main menu to item n (never Enter on EXIT).
go_to_item() {
    local from
    from=$(main_item)
    local i
    for ((i = from; i < $1; i++)); do send Down; done
    for ((i = from; i > $1; i--)); do send Up; done
}
menu_pick() {  # in an open sub-menu: to its top, then down to item n, Enter
    local i
    for ((i = 0; i < 16; i++)); do send Up; done
    for ((i = 0; i < $1; i++)); do send Down; done
    send Enter
}
settle() { sleep 0.$((RANDOM % 3 + 1)); }

# A walk that sets something at random or performs a sort.
walk() {
    case $((RANDOM % 8)) in
        0) go_to_item 3; send Enter; menu_pick $((RANDOM % algorithm_items)) ;;
        1) go_to_item 4; send Enter; menu_pick "$(pick 0 0 0 1 1 2 3 5)" ;;
        2) go_to_item 5; send Enter; menu_pick $((RANDOM % filter_items)) ;;
        3)
            go_to_item 6; send Enter; menu_pick $((RANDOM % 2)); settle
            menu_pick $((RANDOM % 8))
            ;;
        4)
            go_to_item 1; send Enter
            local source=$((RANDOM % 3))
            menu_pick $source
            if [ $source = 1 ]; then
                settle
                send -l "$(pick text.txt 'a dir' /dev/zero nothing-here text.txt)"
                send Enter
                settle
                send Enter  # cancels a refused name; the menus ignore it otherwise
            fi
            ;;
        *)
            go_to_item 2; send Enter
            sleep 0.3
            send "$(pick Enter Enter Space Up F5 a)"  # any key starts the run
            sleep 0.$((RANDOM % 10))$((RANDOM % 10))
            [ $((RANDOM % 2)) = 0 ] && send C-c
            sleep 0.3
            sorts=$((sorts + 1))
            send Enter  # any key ends it
            ;;
    esac
    settle
}

escape_sequences=(
    $'\e[A' $'\e[B' $'\e[C' $'\e[D' $'\eOA' $'\eOP' $'\e[1;5A' $'\e[5~' $'\e[6~' $'\e[2~'
    $'\e[3~' $'\e[15~' $'\e[24~' $'\e[[A' $'\e[Z' $'\e[H' $'\e[F' $'\e[200~pasted\e[201~'
    $'\e[<0;10;5M' $'\e[M !!' $'\e]0;title\a' $'\eP1$r\e\\' $'\e[?1;2c' $'\e[8888888888888~'
    $'\e[' $'\e' $'\e\e' $'\eO' $'\e[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18A' $'\xc3\xa9'
    $'\xe2\x94\x80' $'\xf0\x9f\x98\x80' $'\xc3' $'\xff\xfe'
)
sizes=("80 25" "100 30" "79 25" "80 24" "40 10" "132 43" "81 26")

chaos() {
    case $((RANDOM % 10)) in
        0 | 1) send "$(pick Up Down Up Down Left Right Home End PPage NPage F1 F12 BSpace Tab Escape)" ;;
        2)
            local text="" n=$((RANDOM % 8 + 1))
            for ((; n > 0; n--)); do text+=$(printf "\\x$(printf %x $((RANDOM % 95 + 32)))"); done
            send -l "$text"
            ;;
        3) send -l "${escape_sequences[$((RANDOM % ${#escape_sequences[@]}))]}" ;;
        4)
            local bytes=() n=$((RANDOM % 6 + 1))
            for ((; n > 0; n--)); do bytes+=("$(printf %02x $((RANDOM % 256)))"); done
            send_hex "${bytes[@]}"
            ;;
        5) send C-c ;;
        6)
            local size
            size=$(pick "${sizes[@]}")
            e2e_resize $size
            resizes=$((resizes + 1))
            sleep 0.$((RANDOM % 5))
            [ $((RANDOM % 3)) = 0 ] || e2e_resize 80 25
            ;;
        7) at_main_menu && [ "$(main_item)" = 0 ] || send Enter ;;
        *) for _ in $(seq $((RANDOM % 20 + 1))); do send "$(pick Up Down Down)"; done ;;
    esac
}

start_program
end_at=$((SECONDS + seconds))
next_sample=$SECONDS
while [ $SECONDS -lt $end_at ]; do
    if check_ended; then start_program; fi
    kill -0 "$pid" 2>/dev/null || { sleep 0.3; check_ended || e2e_fail "the program vanished; seed $seed"; start_program; }
    if [ $SECONDS -ge $next_sample ]; then
        rss=$(rss_kb)
        if [ -n "$rss" ]; then
            # The first sample after a few seconds of use is the base line.
            if [ -z "$rss_base" ] && [ $((SECONDS - started_at)) -ge 5 ]; then rss_base=$rss; fi
            if [ -n "$rss_base" ] && [ $((rss - rss_base)) -gt $rss_growth_max ]; then
                rss_growth_max=$((rss - rss_base))
            fi
        fi
        next_sample=$((SECONDS + 2))
    fi
    if [ "$(e2e_tmux display-message -p -t e2e '#{window_width}x#{window_height}')" = 80x25 ] &&
        at_main_menu && [ $((RANDOM % 3)) != 0 ]; then
        walk
    else
        chaos
    fi
done

# The end: back to 80x25, out of whatever is open, and EXIT.
e2e_resize 80 25
sleep 0.5
if ! check_ended; then
    for _ in $(seq 60); do
        if at_main_menu; then
            go_to_item 0
            sleep 0.2
            [ "$(main_item)" = 0 ] && { send Enter; break; }
        fi
        send C-c
        send Enter
        sleep 0.3
        [ -f "$E2E_DIR/exit_code" ] && break
    done
    for _ in $(seq 100); do [ -f "$E2E_DIR/exit_code" ] && break; sleep 0.1; done
    check_ended || e2e_fail "EXIT at the end did not end the program; seed $seed"
fi
[ $rss_growth_max -le $rss_bound_kb ] ||
    e2e_fail "memory grew by $rss_growth_max kB (bound $rss_bound_kb kB); seed $seed"
echo "monkey: $seconds s, $keys_sent keys, $sorts sorts, $resizes resizes, $starts starts," \
    "$exits EXITs, memory growth $rss_growth_max kB"
echo "ok"
