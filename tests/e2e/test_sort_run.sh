#!/usr/bin/env bash
# Sort runs on the real binary in a real terminal: a few routines each leave
# the random page sorted cell by cell with their time on row 24; Ctrl-C stops
# a slowed run with the page part sorted; a file named at the prompt is read,
# sorted and shown.
set -euo pipefail

binary=${1:?usage: test_sort_run.sh BINARY}
server=ravelbox-sortrun-$$
work=$(mktemp -d)
tmux_() { tmux -L "$server" -f /dev/null "$@"; }
trap 'tmux_ kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    screen >&2 || true
    exit 1
}

# The screen as 25 rows of exactly 80 characters: cells the terminal never
# drew come back as blanks.
screen() { tmux_ capture-pane -p -N -t run | awk '{ printf "%-80.80s\n", $0 }'; }
row() { screen | sed -n "$(($1 + 1))p"; }
# Rows 0 to 23, the page, as one line of 1920 characters.
page() { screen | head -n 24 | tr -d '\n'; }
# The same characters in ascending byte order.
ascending() { fold -w1 | LC_ALL=C sort | tr -d '\n'; }

# Waits up to $1 seconds for row 24 to match the extended regular expression $2.
wait_status() {
    local deadline=$((SECONDS + $1))
    while ((SECONDS < deadline)); do
        row 24 | grep -Eq -- "$2" && return 0
        sleep 0.05
    done
    return 1
}

keys() { tmux_ send-keys -t run "$@"; }
# Moves a menu that stands on item $1 to item $2 and picks it.
pick() {
    local i
    for ((i = $1; i < $2; i++)); do keys Down; done
    for ((i = $1; i > $2; i--)); do keys Up; done
    keys Enter
}

# Every menu reopens on the item last chosen from it; these follow them.
main_at=0 algorithm_at=0 slow_at=0 filter_at=0 input_at=0
main() { pick "$main_at" "$1"; main_at=$1; }
settled() { wait_status 5 "$1" || fail "row 24 never showed /$1/"; }

# Main menu items.
item_input=1 item_perform=2 item_algorithm=3 item_slow=4 item_filter=5

tmux_ new-session -d -s run -x 80 -y 25 "$binary" skip
settled '^radix exchange; random chars *$'

# The page in printable characters without the blank (filter 6), so that
# every cell reads back as the byte it holds.
main $item_filter
pick $filter_at 6
filter_at=6
settled "all chars but ' ' *\$"

# Unslowed runs: the page the start prompt shows ends sorted, and the time.
# Long result lines lose their beginning, so only their ends are compared.
declare -A names=([0]='radix exchange' [1]='quicksort' [5]='heapsort' [10]='straight insertion'
                  [12]='bubble sort')
for algorithm in 10 1 5 0 12; do
    main $item_algorithm
    pick $algorithm_at $algorithm
    algorithm_at=$algorithm
    settled "^${names[$algorithm]}; random chars"
    main $item_perform
    settled ': ENTER to start *$'
    before=$(page)
    [[ ${#before} -eq 1920 ]] || fail "page of ${#before} cells"
    keys Enter
    settled '; [0-9]+\.[0-9] sec; ENTER to continue *$'
    status=$(row 24)
    [[ $status =~ "all chars but ' '; "[0-9]+\.[0-9]" sec; ENTER to continue" ]] ||
        fail "algorithm $algorithm: result line '$status'"
    after=$(page)
    [[ $after == "$(ascending <<<"$before")" ]] || fail "algorithm $algorithm left the page unsorted"
    keys Enter
    settled "all chars but ' ' *\$"
done

# Slowed by 32 (the last slow motion item): Ctrl-C part way through bubble sort.
main $item_slow
pick $slow_at 5
slow_at=5
main $item_algorithm
pick $algorithm_at 12
algorithm_at=12
settled '^bubble sort; random chars'
main $item_perform
settled ': ENTER to start *$'
before=$(page)
keys Enter
sleep 1.5
keys C-c
settled ' -- BREAK; ENTER to continue *$'
[[ $(row 24) =~ "all chars but ' '; slowed by 32 -- BREAK; ENTER to continue" ]] ||
    fail "break line '$(row 24)'"
after=$(page)
[[ $after != "$before" ]] || fail "nothing moved before the break"
[[ $after != "$(ascending <<<"$before")" ]] || fail "the page was sorted in spite of the break"
[[ $(ascending <<<"$after") == "$(ascending <<<"$before")" ]] || fail "the broken run lost characters"
keys Enter
settled 'slowed by 32 *$'

# Back to full speed, then a file chosen at the prompt.
main $item_slow
pick $slow_at 0
slow_at=0
printf 'Hello, World!\r\nsorted\x1Anot read' >"$work/hello.txt"
main $item_input
pick $input_at 1
input_at=1
deadline=$((SECONDS + 5))
until row 2 | grep -Fq 'name: '; do
    ((SECONDS < deadline)) || fail "no file-name prompt"
    sleep 0.05
done
tmux_ send-keys -t run -l "$work/hello.txt"
keys Enter
settled "input file $work/hello.txt; all chars but ' ' *\$"
main $item_perform
settled ': ENTER to start *$'
read_chars='Hello,World!sorted'  # the blank and the line end do not pass; Ctrl-Z ends it
blanks=$(printf '%*s' $((1920 - ${#read_chars})) '')
[[ $(page) == "$read_chars$blanks" ]] || fail "the page read from the file"
keys Enter
settled '; [0-9]+\.[0-9] sec; ENTER to continue *$'
[[ $(page) == "$(ascending <<<"$read_chars$blanks")" ]] || fail "the file's page unsorted"
keys Enter
settled "input file $work/hello.txt"

# EXIT puts the terminal back.
main 0
echo "ok"
