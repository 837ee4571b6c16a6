# End-to-end test library: drives the real binary in tmux, in a server of its
# own, with a window of a given size. Source it, call e2e_init, then the rest.
#
#   e2e_init NAME                start a tmux server and a scratch directory
#   e2e_window COLS ROWS         a window running a plain shell, at that size
#   e2e_resize COLS ROWS         the window at another size
#   e2e_run ARGS...              run the binary in the pane; exit code saved
#   e2e_run_env ENV ARGS...      the same with "NAME=VALUE ..." in its environment
#   e2e_wait_text TEXT [SECS]    wait until TEXT is on the screen
#   e2e_wait_exit [SECS]         wait for the binary to end; prints its exit code
#   e2e_type_line LINE           type a shell command line and Enter
#   e2e_start_at_menu MARKER     MARKER on a cleared main screen, then the
#                                program at its first menu; its pid in $pid
#   e2e_expect_restored STTY     main screen, cursor on, termios as STTY
#   e2e_keys KEYS...             tmux send-keys to the pane
#   e2e_screen / e2e_screen_colours   capture-pane -p / -p -e
#   e2e_stty                     stty -g of the pane's terminal
#   e2e_pid / e2e_state PID      the program's pid; a process's state letter
#   e2e_count_bells / e2e_bells  count the pane's bells from now on / so far
#   e2e_parse_screen             cells of the screen into E2E_CH/E2E_FG/E2E_BG
#   e2e_expect_cells ROW COL TEXT FG BG   check a run of cells
#   e2e_fail MESSAGE             report and exit 1

set -u
export LC_ALL=C.UTF-8

E2E_BIN=${E2E_BIN:-}
E2E_SOCKET=
E2E_DIR=
E2E_COLS=80
E2E_ROWS=25

e2e_fail() {
    echo "FAIL: $*" >&2
    if [ -n "$E2E_SOCKET" ]; then
        echo "--- screen ---" >&2
        e2e_screen >&2 || true
    fi
    exit 1
}

e2e_cleanup() {
    if [ -n "$E2E_SOCKET" ]; then
        tmux -L "$E2E_SOCKET" -f /dev/null kill-server 2>/dev/null || true
    fi
    if [ -n "$E2E_DIR" ]; then rm -rf "$E2E_DIR"; fi
}

e2e_tmux() { tmux -L "$E2E_SOCKET" -f /dev/null "$@"; }

# e2e_init NAME: the binary is $1 of the test script, passed here as E2E_BIN.
e2e_init() {
    [ -n "$E2E_BIN" ] || e2e_fail "no binary given"
    [ -x "$E2E_BIN" ] || e2e_fail "not executable: $E2E_BIN"
    E2E_BIN=$(cd "$(dirname "$E2E_BIN")" && pwd)/$(basename "$E2E_BIN")
    if ! command -v tmux >/dev/null; then
        echo "skipped: tmux is not installed (Debian: tmux)"
        exit 77  # CTest's skip code for these tests
    fi
    E2E_SOCKET="ravelbox-$1-$$-$RANDOM"
    E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/ravelbox-e2e.XXXXXX")
    trap e2e_cleanup EXIT
}

e2e_window() {
    E2E_COLS=$1
    E2E_ROWS=$2
    # A plain shell with a known prompt, no rc files, no colour variables
    # unless a test sets them.
    e2e_tmux new-session -d -s e2e -x "$E2E_COLS" -y "$E2E_ROWS" -c "$E2E_DIR" \
        "env -u COLORTERM PS1='$ ' sh" || e2e_fail "tmux did not start"
    e2e_tmux set-option -g status off
    e2e_tmux resize-window -t e2e -x "$E2E_COLS" -y "$E2E_ROWS" 2>/dev/null || true
    e2e_wait_text '$' 5
}

e2e_resize() {
    E2E_COLS=$1
    E2E_ROWS=$2
    e2e_tmux resize-window -t e2e -x "$E2E_COLS" -y "$E2E_ROWS"
}

e2e_quote() { printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"; }

# The command line typed into the shell runs the binary through sh -c with
# its exit code written to a file when it ends. A script in the scratch
# directory (the shell's working directory) writes the pid first and then
# becomes the binary, which keeps the typed line short.
e2e_run_env() {
    local env_words=$1
    shift
    local command="exec env $env_words $(e2e_quote "$E2E_BIN")"
    local arg
    for arg in "$@"; do command="$command $(e2e_quote "$arg")"; done
    rm -f "$E2E_DIR/exit_code" "$E2E_DIR/pid"
    printf 'echo $$ > pid\n%s\n' "$command" > "$E2E_DIR/run.sh"
    e2e_tmux send-keys -t e2e -l "sh -c 'sh run.sh; echo \$? > code.tmp; mv code.tmp exit_code'"
    e2e_tmux send-keys -t e2e Enter
}

e2e_run() { e2e_run_env "" "$@"; }

# Types a whole shell command line into the pane.
e2e_type_line() {
    e2e_tmux send-keys -t e2e -l "$1"
    e2e_tmux send-keys -t e2e Enter
}

e2e_start_at_menu() {
    e2e_type_line "clear; echo $1"
    e2e_wait_text "$1"
    e2e_run x
    e2e_wait_text "radix exchange; random chars"
    [ "$(e2e_pane_flag alternate_on)" = 1 ] || e2e_fail "$1: not on the alternate screen"
    pid=$(e2e_pid) || e2e_fail "$1: no program running"
}

# tmux's view of the pane: alternate_on, cursor_flag, cursor_x, ...
e2e_pane_flag() { e2e_tmux display-message -p -t e2e "#{$1}"; }

# The terminal is as a shell left it: main screen, cursor visible, the same
# termios as `before` (from e2e_stty).
e2e_expect_restored() {
    local before=$1
    [ "$(e2e_pane_flag alternate_on)" = 0 ] || e2e_fail "still on the alternate screen"
    [ "$(e2e_pane_flag cursor_flag)" = 1 ] || e2e_fail "cursor left hidden"
    [ "$(e2e_stty)" = "$before" ] || e2e_fail "termios not restored: $(e2e_stty) vs $before"
}

e2e_screen() { e2e_tmux capture-pane -p -t e2e; }
e2e_screen_colours() { e2e_tmux capture-pane -p -e -N -t e2e; }

e2e_wait_text() {
    local text=$1 seconds=${2:-10} tries
    tries=$((seconds * 20))
    while [ "$tries" -gt 0 ]; do
        if e2e_tmux capture-pane -p -J -t e2e | grep -qF -- "$text"; then return 0; fi
        sleep 0.05
        tries=$((tries - 1))
    done
    e2e_fail "\"$text\" did not appear within ${seconds}s"
}

e2e_wait_exit() {
    local seconds=${1:-10} tries
    tries=$((seconds * 20))
    while [ "$tries" -gt 0 ]; do
        if [ -f "$E2E_DIR/exit_code" ]; then
            cat "$E2E_DIR/exit_code"
            return 0
        fi
        sleep 0.05
        tries=$((tries - 1))
    done
    e2e_fail "the program did not end within ${seconds}s"
}

e2e_keys() { e2e_tmux send-keys -t e2e "$@"; }

e2e_pane_tty() { e2e_tmux display-message -p -t e2e '#{pane_tty}'; }
e2e_stty() { stty -g < "$(e2e_pane_tty)"; }

# Bells rung in the pane, one line each in a file. tmux merges bells that
# come close together, so a count says "none" or "some", not how many.
e2e_count_bells() {
    : > "$E2E_DIR/bells"
    e2e_tmux set-hook -g alert-bell "run-shell 'echo bell >> $E2E_DIR/bells'"
}
e2e_bells() { wc -l < "$E2E_DIR/bells"; }

# The pid of the program started by e2e_run.
e2e_pid() {
    [ -s "$E2E_DIR/pid" ] || return 1
    cat "$E2E_DIR/pid"
}

# The process state letter (R, S, T, ...) from /proc.
e2e_state() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    echo "${stat%% *}"
}

# Colours as capture-pane -e reports them, one word each: d (default), a
# palette number (0-255), or rgb:rrggbb.
_e2e_sgr() {
    local -a p
    IFS=';' read -r -a p <<< "$1"
    [ ${#p[@]} -eq 0 ] && p=(0)
    local k=0 n
    while [ $k -lt ${#p[@]} ]; do
        n=${p[$k]:-0}
        n=$((10#$n))
        if [ $n -eq 0 ]; then _fg=d; _bg=d; _blink=0
        elif [ $n -eq 5 ]; then _blink=1
        elif [ $n -eq 25 ]; then _blink=0
        elif [ $n -ge 30 ] && [ $n -le 37 ]; then _fg=$((n - 30))
        elif [ $n -eq 39 ]; then _fg=d
        elif [ $n -ge 40 ] && [ $n -le 47 ]; then _bg=$((n - 40))
        elif [ $n -eq 49 ]; then _bg=d
        elif [ $n -ge 90 ] && [ $n -le 97 ]; then _fg=$((n - 90 + 8))
        elif [ $n -ge 100 ] && [ $n -le 107 ]; then _bg=$((n - 100 + 8))
        elif [ $n -eq 38 ] || [ $n -eq 48 ]; then
            local value
            if [ "${p[$((k + 1))]:-}" = 5 ]; then
                value=${p[$((k + 2))]}
                k=$((k + 2))
            else
                value=$(printf 'rgb:%02x%02x%02x' "${p[$((k + 2))]}" "${p[$((k + 3))]}" "${p[$((k + 4))]}")
                k=$((k + 4))
            fi
            if [ $n -eq 38 ]; then _fg=$value; else _bg=$value; fi
        fi
        k=$((k + 1))
    done
}

# Fills E2E_CH, E2E_FG, E2E_BG, E2E_BLINK (index row * cols + column) from
# capture-pane -p -e. Cells past a line's end are blank in default colours.
e2e_parse_screen() {
    E2E_CH=() E2E_FG=() E2E_BG=() E2E_BLINK=()
    local row=0 line i c column sgr
    _fg=d _bg=d _blink=0
    while IFS= read -r line || [ -n "$line" ]; do
        column=0
        i=0
        while [ $i -lt ${#line} ]; do
            c=${line:$i:1}
            if [ "$c" = $'\e' ] && [ "${line:$((i + 1)):1}" = "[" ]; then
                sgr=${line:$((i + 2))}
                sgr=${sgr%%m*}
                _e2e_sgr "$sgr"
                i=$((i + 3 + ${#sgr}))
                continue
            fi
            local index=$((row * E2E_COLS + column))
            E2E_CH[$index]=$c
            E2E_FG[$index]=$_fg
            E2E_BG[$index]=$_bg
            E2E_BLINK[$index]=$_blink
            column=$((column + 1))
            i=$((i + 1))
        done
        row=$((row + 1))
    done < <(e2e_screen_colours)
}

# e2e_expect_cells ROW COL TEXT FG BG: the cells from (ROW, COL) on show TEXT
# in those colours.
e2e_expect_cells() {
    local row=$1 column=$2 text=$3 fg=$4 bg=$5 k
    for ((k = 0; k < ${#text}; k++)); do
        local index=$((row * E2E_COLS + column + k))
        local got_ch=${E2E_CH[$index]:- } got_fg=${E2E_FG[$index]:-d} got_bg=${E2E_BG[$index]:-d}
        if [ "$got_ch" != "${text:$k:1}" ] || [ "$got_fg" != "$fg" ] || [ "$got_bg" != "$bg" ]; then
            e2e_fail "cell $row,$((column + k)): want '${text:$k:1}' $fg/$bg, got '$got_ch' $got_fg/$got_bg"
        fi
    done
}
