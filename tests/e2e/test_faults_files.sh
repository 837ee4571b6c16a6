# Bad files at the file-name prompt and at the run, on the real terminal:
# what cannot be opened gives the one message; odd names are paths, never
# shell words; a file that went away between the prompt and the run, or that
# holds any bytes at all, gives exactly the page the text-mode reader makes;
# a 4 GiB sparse file ends in bounded time.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init faults-files
e2e_window 80 25
d=$E2E_DIR
tried=0

mkdir "$d/a dir"
mkfifo "$d/fifo"
have_socket=0
if command -v python3 >/dev/null; then
    python3 -c 'import socket,sys; s=socket.socket(socket.AF_UNIX); s.bind(sys.argv[1])' "$d/socket" &&
        have_socket=1
fi
printf 'x' > "$d/with space.txt"
printf 'x' > "$d/it's \"q\".txt"
printf 'x' > "$d/\$(touch pwned)"
printf 'x' > "$d/-rf"
printf 'x' > "$d/nl
"
long79=$(printf 'L%.0s' $(seq 79))
printf 'x' > "$d/$long79"
printf '\000\000\000abc' > "$d/nuls"
printf "$(for i in $(seq 0 255); do printf '\\%03o' "$i"; done)" > "$d/all256"
# The 4 GiB sparse file in memory, named through the descriptor of a helper
# that holds it until this script ends, where Python can make one: a disk's
# file system takes many seconds to read back 4 GiB of holes.
sparse=$d/sparse
if command -v python3 >/dev/null; then
    python3 -c '
import os, time
fd = os.memfd_create("sparse")
os.pwrite(fd, b"1234", 1 << 32)
print("/proc/%d/fd/%d" % (os.getpid(), fd), flush=True)
parent = os.getppid()
while os.getppid() == parent:
    time.sleep(0.2)
' > "$d/sparse_name" &
    for _ in $(seq 100); do [ -s "$d/sparse_name" ] && break; sleep 0.05; done
    sparse=$(cat "$d/sparse_name")
fi
if [ -z "$sparse" ] || [ ! -e "$sparse" ]; then
    sparse=$d/sparse
    truncate -s 4G "$sparse" && printf '1234' >> "$sparse"
fi

e2e_run x
e2e_wait_text "radix exchange; random chars"

help_line() { e2e_screen | sed -n 24p | sed 's/ *$//'; }
status_line() { e2e_screen | sed -n 25p | sed 's/ *$//'; }
cannot_open() {
    local message="Can't open $1.  Reenter name, or ENTER to cancel. "
    [ ${#message} -ge 80 ] && message="...${message: -76}"
    printf '%s' "$message" | sed 's/ *$//'
}

# From the main menu, whatever its current item, to the file prompt.
open_prompt() {
    e2e_keys Up Up Up Up Up Up Down Enter Up Up Down Enter
    e2e_wait_text "name: "
}
# Typed ten keys at a time, as a person types.
type_name() {
    local name=$1
    while [ -n "$name" ]; do
        e2e_tmux send-keys -t e2e -l -- "${name:0:10}"
        name=${name:10}
        sleep 0.05
    done
    [ -n "${2-Enter}" ] && e2e_keys "${2-Enter}"
    return 0
}
# Until the output of the command is the text: 5 s at most.
wait_for() {
    local tries=100
    while [ $tries -gt 0 ]; do
        [ "$($1)" = "$2" ] && return 0
        sleep 0.05
        tries=$((tries - 1))
    done
    return 1
}

# Refused at the prompt: the message alone, and ENTER cancels.
refused=("a dir" fifo /dev/zero /dev/null /no/such/file "nl")
[ $have_socket = 1 ] && refused+=(socket)
open_prompt
for name in "${refused[@]}"; do
    if [ "$name" = nl ]; then
        type_name nl C-j  # a line feed ends the line: the name is "nl", not "nl\n"
    else
        type_name "$name"
    fi
    tried=$((tried + 1))
    wait_for help_line "$(cannot_open "$name")" || e2e_fail "$name: help line '$(help_line)'"
done
e2e_keys Enter
e2e_wait_text "radix exchange; random chars"

# Accepted: the status line names the file, exactly as typed.
for name in "with space.txt" "it's \"q\".txt" "\$(touch pwned)" "-rf" "$long79"; do
    open_prompt
    type_name "$name"
    tried=$((tried + 1))
    expected="radix exchange; input file $name"
    [ ${#expected} -ge 80 ] && expected="...${expected: -76}"
    wait_for status_line "$expected" || e2e_fail "$name: status line '$(status_line)'"
done
[ -e "$d/pwned" ] && e2e_fail "a name was run as a command"

# 80 and 200 characters typed: the line holds 79, and every key past them
# rings the bell and is not taken, so the name opened is the one shown (the
# 79 of the file above). The echo wraps: 46 characters on row 2, 33 on row 3.
echo_rows() { e2e_screen | sed -n '3s/^.\{34\}//p;4p' | tr -d ' \n'; }
prompt_gone() { e2e_screen | grep -c "name: "; }
for length in 80 200; do
    open_prompt
    type_name "$long79" ""
    wait_for echo_rows "$(printf 'L%.0s' $(seq 79))" || e2e_fail "$length typed: echo '$(echo_rows)'"
    e2e_count_bells
    type_name "$(printf 'M%.0s' $(seq $((length - 79))))" ""
    sleep 0.3
    [ "$(e2e_bells)" -ge 1 ] || e2e_fail "$length typed: no bell for the keys past 79"
    e2e_screen | grep -q M && e2e_fail "$length typed: a key past 79 was taken"
    e2e_keys Enter
    tried=$((tried + 1))
    wait_for prompt_gone 0 || e2e_fail "$length typed: the prompt stayed"
    [ "$(status_line)" = "...${long79: -76}" ] || e2e_fail "$length typed: '$(status_line)'"
done

# A run from a file: the page begins with what the file delivers, every
# other cell blank in the page attribute (black on white).
run_page() {  # file name, then the expected start of row 0
    open_prompt
    type_name "$1"
    [ -n "${3:-}" ] && rm -f "$d/$1"  # gone between the prompt and the run
    e2e_keys Up Up Up Up Up Up Down Down Enter
    e2e_wait_text ": ENTER to start" 60
    tried=$((tried + 1))
    local row0
    row0=$(e2e_screen | sed -n 1p | sed 's/ *$//')
    [ "$row0" = "$2" ] || e2e_fail "$1: row 0 is '$row0', want '$2'"
    e2e_parse_screen
    e2e_expect_cells 0 40 "    " 0 7
    e2e_expect_cells 23 76 "    " 0 7
    e2e_keys Enter
    e2e_wait_text "ENTER to continue" 30
    e2e_keys Enter
    e2e_wait_text "radix exchange; input file"
}
printf 'abc' > "$d/gone.txt"
run_page gone.txt "" gone
run_page nuls "   abc"
# Bytes 0x00 to 0x19 in code page 437; the Ctrl-Z (0x1A) ends the file.
run_page all256 " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓"

# The 4 GiB sparse file through the numeric filter: every zero read and
# passed over, the digits behind them found.
e2e_keys Up Up Up Up Up Up Down Down Down Down Down Enter
sleep 0.2
e2e_keys Down Down Down Down Enter
e2e_wait_text "; numeric text"
run_page "$sparse" "1234"

e2e_keys Up Up Up Up Up Up Enter
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "EXIT did not end with 0"
echo "ok: $tried bad files and names"
