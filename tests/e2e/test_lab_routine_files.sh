#!/usr/bin/env bash
# Routine files of the user's own: compare's row within 80 columns, a race in
# the watch, the template new-routine writes, and every mistake one line with
# exit 2, before any output is begun or the terminal touched; Ctrl-C stops an
# endless routine at once.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init lab-routines
lab=$E2E_BIN
root=$(cd "$(dirname "$0")/../.." && pwd)
merge=$root/examples/routines/merge_sort.lua
cd "$E2E_DIR" || exit 1

if "$lab" compare --routine-file "$merge" 2>&1 >/dev/null | grep -q "built without Lua"; then
    [ "$("$lab" trace my.lua 2>&1)" = "ravelbox-lab: my.lua: this lab was built without Lua; install liblua5.4-dev and build it again to run routine files" ] ||
        e2e_fail "without Lua: $("$lab" trace my.lua 2>&1)"
    echo "skipped: this lab was built without Lua"
    exit 77
fi

# compare: the row beside the fourteen, every line within 80 columns.
"$lab" compare --routine-file "$merge" > out.txt || e2e_fail "compare: exit $?"
grep -q "^merge sort  *char  *[0-9]" out.txt || e2e_fail "no merge sort row: $(cat out.txt)"
awk 'length($0) > 80 { exit 1 }' out.txt || e2e_fail "a line over 80 columns: $(cat out.txt)"
[ "$(grep -c ' yes$' out.txt)" = 14 ] || e2e_fail "not the fourteen beside it"
"$lab" compare --routine quicksort --routine "$merge" --format csv | grep -q '^merge sort,merge_sort.lua,character,1920,' ||
    e2e_fail "--routine x.lua is not the file"

# new-routine writes a file that runs as it stands.
"$lab" new-routine > my_sort.lua || e2e_fail "new-routine: exit $?"
"$lab" trace my_sort.lua --count 12 --format text > trace.txt || e2e_fail "the template's trace: exit $?"
grep -q "ravelbox-lab trace of my insertion sort (my_sort.lua)" trace.txt || e2e_fail "$(head -2 trace.txt)"
"$lab" growth --routine-file my_sort.lua --counts 16,64 --format csv | grep -c '^my insertion sort,' |
    grep -qx 2 || e2e_fail "growth has no two lines of the template"

# Mistakes: one line, exit 2, no output file, and no terminal touched.
printf 'function sort(page)\n  if page[1] < 3 then end\nend\n' > number.lua
printf 'function sort(page)\n  if page.n then\nend\n' > syntax.lua
printf 'function sort(page)\n  page[2] = "x"\nend\n' > store.lua
printf 'function sorted(page) end\n' > nosort.lua
printf 'function sort(page)\n  local s = ("x"):rep(300 * 1024 * 1024)\nend\n' > memory.lua
printf 'local function down(n) return 1 + down(n + 1) end\nfunction sort(page) down(1) end\n' > deep.lua
printf 'function sort(page) io.write("out") end\n' > io.lua
cases=(
    "number.lua|number.lua:2: attempt to compare a key with a number"
    "syntax.lua|syntax.lua:4: 'end' expected (to close 'function' at line 1) near <eof>"
    "store.lua|store.lua:2: page[2] = takes a key read from the page, not a string"
    "nosort.lua|nosort.lua: no function sort(page): the routine is the function sort"
    "memory.lua|memory.lua: out of memory (the limit is 256 MB)"
    "deep.lua|deep.lua:1: stack overflow"
    "io.lua|io.lua:1: attempt to index a nil value (global 'io')"
    "missing.lua|missing.lua: can't read it: No such file or directory"
)
for c in "${cases[@]}"; do
    file=${c%%|*}
    want="ravelbox-lab: ${c#*|}"
    for command in "compare --routine-file $file -o out.csv" "html $file -o page.html" \
        "trace $file -o trace.jsonl" "growth --routine $file -o growth.csv --plot g.svg"; do
        rm -f out.csv page.html trace.jsonl growth.csv g.svg
        # shellcheck disable=SC2086
        "$lab" $command > stdout.txt 2> err.txt < /dev/null
        code=$?
        [ "$code" = 2 ] || e2e_fail "$command: exit $code"
        [ "$(cat err.txt)" = "$want" ] || e2e_fail "$command: $(cat err.txt)"
        [ -s stdout.txt ] && e2e_fail "$command: wrote $(cat stdout.txt)"
        for f in out.csv page.html trace.jsonl growth.csv g.svg; do
            [ -e "$f" ] && e2e_fail "$command: left $f"
        done
        ls | grep -q '^\.\?ravelbox' && e2e_fail "$command: left a temporary file"
    done
done
[ "$("$lab" record "$merge" -o run.cast 2>&1)" = "ravelbox-lab: record films the program's own run, which holds the fourteen alone; trace, watch or html run a routine file" ] ||
    e2e_fail "record: $("$lab" record "$merge" -o run.cast 2>&1)"

# The watch: a mistake is said before the terminal is touched.
e2e_window 161 28
before_stty=$(e2e_stty)
e2e_type_line clear
e2e_run watch quicksort number.lua
[ "$(e2e_wait_exit 10)" = 2 ] || e2e_fail "watch with a bad file: not exit 2"
e2e_wait_text "ravelbox-lab: number.lua:2: attempt to compare a key with a number"
e2e_expect_restored "$before_stty"

# ... and a race of quicksort and merge sort, played to the end.
e2e_type_line clear
e2e_run watch quicksort "$merge"
e2e_wait_text "quicksort, random page 1"
e2e_wait_text "merge sort, random page 1"
[ "$(e2e_pane_flag alternate_on)" = 1 ] || e2e_fail "not on the alternate screen"
e2e_keys End
e2e_wait_text "in order, 1st"
e2e_wait_text "in order, 2nd"
e2e_keys q
[ "$(e2e_wait_exit 10)" = 0 ] || e2e_fail "q did not leave with exit 0"
e2e_expect_restored "$before_stty"

# Ctrl-C stops an endless routine at once, in compare as anywhere.
printf 'function sort(page)\n  print("looping")\n  while true do end\nend\n' > endless.lua
e2e_type_line clear
e2e_run compare --routine-file endless.lua
e2e_wait_text "looping"
pid=$(cat pid)
e2e_keys C-c
# The shell around it goes too, so the sign is the process gone, well
# before its instruction budget would end it.
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
kill -0 "$pid" 2>/dev/null && e2e_fail "Ctrl-C did not stop the routine"
e2e_screen | grep -q "still running" && e2e_fail "the budget stopped it, not Ctrl-C"
echo "ok: routine files"
