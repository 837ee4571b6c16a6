# Sort runs on the real binary in a real terminal: a few routines each leave
# the random page sorted cell by cell with their time on row 24; Ctrl-C stops
# a slowed run with the page part sorted; a file named at the prompt is read,
# sorted and shown.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
set -eo pipefail
e2e_init sort-run
e2e_window 80 25

# The screen as 25 rows of exactly 80 characters: cells the terminal never
# drew come back as blanks.
screen() { e2e_tmux capture-pane -p -N -t e2e | awk '{ printf "%-80.80s\n", $0 }'; }
row() { screen | sed -n "$(($1 + 1))p"; }
# Rows 0 to 23, the page, as one line of 1920 characters.
page() { screen | head -n 24 | tr -d '\n'; }
# The same characters in ascending byte order.
ascending() { fold -w1 | LC_ALL=C sort | tr -d '\n'; }

# Waits up to 10 seconds for row $1 to match the extended regular expression $2.
wait_row() {
    local deadline=$((SECONDS + 10))
    until row "$1" | grep -Eq -- "$2"; do
        ((SECONDS < deadline)) || e2e_fail "row $1 never showed /$2/"
        sleep 0.05
    done
}
settled() { wait_row 24 "$1"; }

# Moves a menu that stands on item $1 to item $2 and picks it.
pick() {
    local i
    for ((i = $1; i < $2; i++)); do e2e_keys Down; done
    for ((i = $1; i > $2; i--)); do e2e_keys Up; done
    e2e_keys Enter
}

# Every menu reopens on the item last chosen from it; these follow them.
main_at=0 algorithm_at=0 slow_at=0 filter_at=0 input_at=0
main() {
    pick "$main_at" "$1"
    main_at=$1
}
item_exit=0 item_input=1 item_perform=2 item_algorithm=3 item_slow=4 item_filter=5

e2e_run x
settled '^radix exchange; random chars *$'

# The page in printable characters without the blank (filter 6), so that
# every cell reads back as the byte it holds.
main $item_filter
pick $filter_at 6
filter_at=6
settled "all chars but ' ' *\$"

# Unslowed runs: the page the start prompt shows ends sorted, with the time.
# Long result lines lose their beginning, so only their ends are compared.
names=([0]='radix exchange' [1]='quicksort' [5]='heapsort' [10]='straight insertion'
       [12]='bubble sort')
for algorithm in 10 1 5 0 12; do
    main $item_algorithm
    pick $algorithm_at $algorithm
    algorithm_at=$algorithm
    settled "^${names[$algorithm]}; random chars"
    main $item_perform
    settled ': ENTER to start *$'
    before=$(page)
    [[ ${#before} -eq 1920 ]] || e2e_fail "page of ${#before} cells"
    e2e_keys Enter
    settled '; [0-9]+\.[0-9] sec; ENTER to continue *$'
    [[ $(row 24) =~ "all chars but ' '; "[0-9]+\.[0-9]" sec; ENTER to continue" ]] ||
        e2e_fail "${names[$algorithm]}: result line"
    after=$(page)
    [[ $after == "$(ascending <<<"$before")" ]] || e2e_fail "${names[$algorithm]}: page not sorted"
    if ((algorithm == 10)); then  # the page attribute: black on light gray
        e2e_parse_screen
        e2e_expect_cells 0 0 "${after:0:80}" 0 7
        e2e_expect_cells 23 0 "${after:1840:80}" 0 7
    fi
    e2e_keys Enter
    settled "all chars but ' ' *\$"
done

# Slowed by 32 (the last slow motion item): Ctrl-C part way through bubble sort.
main $item_slow
pick $slow_at 5
slow_at=5
settled 'slowed by 32 *$'
main $item_perform
settled ': ENTER to start *$'
before=$(page)
e2e_keys Enter
sleep 1.5
e2e_keys C-c
settled ' -- BREAK; ENTER to continue *$'
[[ $(row 24) =~ "all chars but ' '; slowed by 32 -- BREAK; ENTER to continue" ]] ||
    e2e_fail "break line"
after=$(page)
[[ $after != "$before" ]] || e2e_fail "nothing moved before the break"
[[ $after != "$(ascending <<<"$before")" ]] || e2e_fail "the page was sorted in spite of the break"
[[ $(ascending <<<"$after") == "$(ascending <<<"$before")" ]] || e2e_fail "the broken run lost characters"
e2e_keys Enter
settled 'slowed by 32 *$'

# Back to full speed, then a file chosen at the prompt.
main $item_slow
pick $slow_at 0
slow_at=0
settled "all chars but ' ' *\$"
file=$E2E_DIR/hello.txt
printf 'Hello, World!\r\nsorted\x1Anot read' >"$file"
main $item_input
pick $input_at 1
input_at=1
wait_row 2 'name: '
# One key at a time: the type-ahead buffer holds 15 and drops the rest.
for ((k = 0; k < ${#file}; k++)); do
    e2e_keys -l "${file:k:1}"
    sleep 0.01
done
e2e_keys Enter
settled "input file $file; all chars but ' ' *\$"
main $item_perform
settled ': ENTER to start *$'
read_chars='Hello,World!sorted'  # the blank and the line end do not pass; Ctrl-Z ends it
blanks=$(printf '%*s' $((1920 - ${#read_chars})) '')
[[ $(page) == "$read_chars$blanks" ]] || e2e_fail "the page read from the file"
e2e_keys Enter
settled '; [0-9]+\.[0-9] sec; ENTER to continue *$'
[[ $(page) == "$(ascending <<<"$read_chars$blanks")" ]] || e2e_fail "the file's page not sorted"
e2e_keys Enter
settled "input file $file"

main $item_exit
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "EXIT did not end with 0"
echo "ok"
