# ravelbox-lab from the command line: what each command writes, and every bad
# input refused with its exit status and one line, leaving no file behind.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init lab-cli
lab=$E2E_BIN
dir=$E2E_DIR
command -v python3 > /dev/null || e2e_fail "python3 is needed to check the JSON"
# How many routines the lab has, from its own JSON.
routines=$("$lab" compare --count 2 --format json |
    python3 -c 'import json, sys; print(len(json.load(sys.stdin)["routines"]))') ||
    e2e_fail "compare --format json did not say the routines"
[ "$routines" -gt 1 ] || e2e_fail "compare --format json: $routines routines"

# run ARGS...: standard output in $dir/out, standard error in $dir/err, the
# exit status in $code.
run() {
    code=0
    "$lab" "$@" > "$dir/out" 2> "$dir/err" || code=$?
}
expect_code() {
    [ "$code" = "$1" ] || e2e_fail "$2: exit $code, want $1; stderr: $(cat "$dir/err")"
}
expect_one_line() {
    [ "$(wc -l < "$dir/err")" = 1 ] || e2e_fail "$1: not one line on stderr: $(cat "$dir/err")"
    grep -q "^ravelbox-lab: " "$dir/err" || e2e_fail "$1: $(cat "$dir/err")"
    [ ! -s "$dir/out" ] || e2e_fail "$1: wrote to stdout"
}

# --- What the commands write.
run --version
expect_code 0 "--version"
grep -qx "ravelbox-lab [0-9.]*" "$dir/out" || e2e_fail "--version: $(cat "$dir/out")"
for command in "" compare growth trace record watch html; do
    run $command --help
    expect_code 0 "$command --help"
    grep -q "^usage: ravelbox-lab" "$dir/out" || e2e_fail "$command --help: $(head -2 "$dir/out")"
done

run compare
expect_code 0 "compare"
for name in "radix exchange" "Singleton's algorithm" "bubble sort" "your sort"; do
    grep -q "^$name " "$dir/out" || e2e_fail "compare: no row for $name"
done
grep -q "random page 1" "$dir/out" || e2e_fail "compare: the page is not named"
# An 80-column terminal shows the table unwrapped, "µs" and all.
[ "$(wc -L < "$dir/out")" -le 80 ] || e2e_fail "compare: a line of $(wc -L < "$dir/out") columns"
grep -q "plain time, µs" "$dir/out" || e2e_fail "compare: no µs in a UTF-8 locale"
LC_ALL=C "$lab" compare --routine heapsort | grep -q "plain time, us" ||
    e2e_fail "compare: not us in the C locale"

run compare --format json --routine bubble_sort --filter numeric --page 2 --count 100
expect_code 0 "compare --format json"
python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))
r = d["routines"]
assert len(r) == 1 and r[0]["code_name"] == "bubble_sort", r
assert r[0]["count"] == 100 and r[0]["in_order"] is True, r
assert r[0]["comparisons"] % 99 == 0, r
assert d["page"] == {"source": "random page 2", "filter": "numeric", "shape": "random",
                     "seed": None}, d
' "$dir/out" || e2e_fail "compare json: $(cat "$dir/out")"

# A shape, named with its seed; the same seed, the same figures.
run compare --routine heapsort --shape few-distinct --seed 7 --count 300
expect_code 0 "compare --shape"
grep -q "^ravelbox-lab compare: shape few-distinct, seed 7, filter \"no filter\", 300 cells" \
    "$dir/out" || e2e_fail "compare --shape: $(head -1 "$dir/out")"
"$lab" compare --routine heapsort --shape few-distinct --seed=7 --count 300 --format csv \
    > "$dir/seed7a" && "$lab" compare --routine heapsort --shape few-distinct --seed=7 \
    --count 300 --format csv > "$dir/seed7b" || e2e_fail "compare --shape --format csv failed"
cut -d, -f1-11 "$dir/seed7a" > "$dir/seed7a.counts"
cut -d, -f1-11 "$dir/seed7b" | cmp -s - "$dir/seed7a.counts" || e2e_fail "seed 7 twice: two pages"
"$lab" trace heapsort --shape descending --count 10 --format text |
    grep -q "^page: shape descending, filter" || e2e_fail "trace --shape: the header"
run record heapsort --slow 32 --shape organ-pipe -o "$dir/o.cast"
expect_code 0 "record --shape"
head -1 "$dir/o.cast" | grep -q '"title": "ravelbox: heapsort, shape organ-pipe, slow motion 32"' ||
    e2e_fail "record --shape: $(head -1 "$dir/o.cast")"

run growth --format json --counts 16,64 --plot "$dir/g.svg" --measure checkpoints
expect_code 0 "growth"
python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))
assert len(d["routines"]) == int(sys.argv[2])
assert [run["count"] for run in d["routines"][0]["runs"]] == [16, 64]
' "$dir/out" "$routines" || e2e_fail "growth json: $(head -c 300 "$dir/out")"
grep -q "</svg>" "$dir/g.svg" || e2e_fail "growth: no plot"
run growth
[ "$(wc -l < "$dir/out")" = $((1 + routines * 8)) ] || e2e_fail "growth csv: $(wc -l < "$dir/out") lines"
head -1 "$dir/out" | grep -q "^routine,code_name,key,count," || e2e_fail "growth to a file: not CSV"
run growth --format table --counts 16,1920
expect_code 0 "growth --format table"
[ "$(wc -L < "$dir/out")" -le 80 ] || e2e_fail "growth table: a line of $(wc -L < "$dir/out") columns"
grep -q "^routine  *16  *1920$" "$dir/out" || e2e_fail "growth table: $(sed -n 4p "$dir/out")"

# A routine's name in any case.
for named in "Quicksort|quicksort" "HEAPSORT|heapsort" "Heap_Sort|heapsort" \
             "BUBBLE SORT|bubble sort"; do
    run trace "${named%|*}" --limit 3 --format csv
    expect_code 0 "trace ${named%|*}"
    head -1 "$dir/out" | grep -q "routine \"${named#*|}\"" ||
        e2e_fail "trace ${named%|*}: $(head -c 100 "$dir/out")"
done

# A trace streams into a pipe and stops where it is told.
"$lab" trace "bubble sort" --limit 1000 > "$dir/trace.jsonl" || e2e_fail "trace failed"
[ "$(wc -l < "$dir/trace.jsonl")" = 1001 ] || e2e_fail "trace --limit 1000: $(wc -l < "$dir/trace.jsonl") lines"
python3 -c '
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
assert lines[0]["routine"] == "bubble sort" and lines[0]["limit"] == 1000, lines[0]
assert [l["n"] for l in lines[1:]] == list(range(1, 1001))
' "$dir/trace.jsonl" || e2e_fail "trace: not JSON Lines"
n=$("$lab" trace quicksort --format csv | head -5 | wc -l)
[ "$n" = 5 ] || e2e_fail "trace into a closed pipe: $n lines"

run record heapsort --slow 2 -o "$dir/h.cast"
expect_code 0 "record"
head -1 "$dir/h.cast" | grep -q '^{"version": 2, "width": 80, "height": 25' || e2e_fail "record: header"
[ ! -s "$dir/out" ] && [ ! -s "$dir/err" ] || e2e_fail "record: wrote $(cat "$dir/out" "$dir/err")"

# --- Bad input: exit 2 and one line.
for args in "compare --count 1" "compare --count 1921" "trace quicksort --count 0" \
            "compare --filter digits" "compare --format yaml" "trace quicksort --format json" \
            "growth --format jsonl" "compare --page 0" "compare --page -1" \
            "growth --count 100" "watch --format csv" "watch --pace fast" \
            "html -o $dir/x.cast --slow 1" "watch heapsort heapsort heapsort heapsort heapsort" \
            "record heapsort -o $dir/x.cast --slow 3" "frobnicate" \
            "record heapsort -o $dir/x.cast --slow 2 --max-seconds 1e-7" \
            "record heapsort -o $dir/x.cast --slow 2 --max-seconds 0x10" \
            "record heapsort -o $dir/x.cast --slow 2 --max-seconds 100000" \
            "compare --shape sorted" "growth --seed 3" "trace heapsort --shape ascending --seed 3" \
            "compare --shape few-distinct --seed 4294967296" \
            "record heapsort -o $dir/x.cast --shape descending --page 2" \
            "compare --shape organ-pipe --filter numeric" \
            "record heapsort -o $dir/x.cast --max-seconds 1"; do
    run $args
    expect_code 2 "$args"
    expect_one_line "$args"
    [ ! -e "$dir/x.cast" ] || e2e_fail "$args: wrote the recording"
done
grep -q "at most the run, which lasts 0.000 s for heapsort at slow motion 1" "$dir/err" ||
    e2e_fail "--max-seconds past the run: $(cat "$dir/err")"
run compare --routine "bogo sort"
expect_code 2 "unknown routine"
grep -q 'no routine is called "bogo sort"' "$dir/err" || e2e_fail "unknown routine: $(cat "$dir/err")"
for name in "radix exchange" radix_exchange "Shell's sort #2" shell_sort_2 "your sort"; do
    grep -qF "$name" "$dir/err" || e2e_fail "unknown routine: $name not listed"
done
run trace "bogo sort"
expect_code 2 "trace unknown routine"

# A file that cannot be opened: the program's own words, exit 1.
for file in "$dir/missing.txt" "$dir"; do
    run compare --file "$file"
    expect_code 1 "--file $file"
    [ "$(cat "$dir/err")" = "ravelbox-lab: Can't open $file." ] || e2e_fail "--file: $(cat "$dir/err")"
done

# An output that cannot be written: exit 1 and nothing left behind.
mkdir "$dir/outputs"
for args in "compare -o $dir/outputs/no/such/dir.txt" \
            "record heapsort --slow 2 -o $dir/outputs/missing/h.cast" \
            "growth --plot $dir/outputs/none/g.svg"; do
    run $args
    expect_code 1 "$args"
    expect_one_line "$args"
    [ -z "$(ls -A "$dir/outputs")" ] || e2e_fail "$args left $(ls -A "$dir/outputs")"
done
# A file that fills up part way (a limit on file sizes): nothing is left, and
# a file of that name that was there stays as it was.
echo "old" > "$dir/outputs/t.jsonl"
code=0
(trap '' XFSZ; ulimit -f 2000; exec "$lab" trace bubble_sort -o "$dir/outputs/t.jsonl") \
    > "$dir/out" 2> "$dir/err" || code=$?
expect_code 1 "a trace larger than the file size limit"
grep -q "^ravelbox-lab: can't write $dir/outputs/t.jsonl: " "$dir/err" || e2e_fail "$(cat "$dir/err")"
[ "$(ls -A "$dir/outputs")" = t.jsonl ] || e2e_fail "left $(ls -A "$dir/outputs")"
[ "$(cat "$dir/outputs/t.jsonl")" = old ] || e2e_fail "the old file was changed"

# Ended by a signal part way: nothing is left.
# The recording takes well under a second: the signal goes as soon as its
# temporary file shows, not after a fixed wait that it may outrun.
"$lab" record "bubble sort" --slow 32 -o "$dir/outputs/b.cast" 2> /dev/null &
pid=$!
for _ in $(seq 1000); do
    ls -A "$dir/outputs" | grep -qv '^t\.jsonl$' && break
    sleep 0.005
done
kill -TERM "$pid"
wait "$pid" 2> /dev/null && e2e_fail "record went on after SIGTERM"
[ "$(ls -A "$dir/outputs")" = t.jsonl ] || e2e_fail "SIGTERM left $(ls -A "$dir/outputs")"
echo "ok"
