# Memory that runs out part way: one line on standard error saying what was
# being done and how much it wanted, exit status 1, no output file (and a
# file of that name as it was), the terminal as it was.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init lab-memory
lab=$E2E_BIN
cd "$E2E_DIR" || exit 1

# A build whose sanitizers reserve address space of their own cannot start
# under these limits: nothing to learn there.
if ! (ulimit -v 200000; exec "$lab" --version) > /dev/null 2>&1; then
    echo "skipped: the lab does not start in 200 MB of address space (a sanitizer build?)"
    exit 77
fi

expect_out_of_memory() {  # WHAT: exit 1, one line naming the work, nothing on stdout
    [ "$code" = 1 ] || e2e_fail "$1: exit $code, want 1; stderr: $(cat err)"
    [ "$(wc -l < err)" = 1 ] || e2e_fail "$1: not one line: $(cat err)"
    grep -qE "^ravelbox-lab: out of memory $2" err || e2e_fail "$1: $(cat err)"
    [ ! -s out ] || e2e_fail "$1: wrote to standard output"
}

# The lesson page of a race of four long runs: no page, no temporary file.
mkdir pages
html_args="bubble_sort straight_insertion shuttle_sort simple_sifting --shape descending --pace operations"
code=0
(ulimit -v 200000; exec "$lab" html -o pages/x.html $html_args) > out 2> err || code=$?
expect_out_of_memory "html" \
    "logging the lesson page of bubble sort, straight insertion, shuttle sort and simple sifting: [0-9.]+ million operations need about [0-9]+ MB$"
[ -z "$(ls -A pages)" ] || e2e_fail "html left $(ls -A pages)"
# A page of that name that was there stays as it was.
echo "old" > pages/x.html
code=0
(ulimit -v 200000; exec "$lab" html -o pages/x.html $html_args) > out 2> err || code=$?
expect_out_of_memory "html over an old page" "logging"
[ "$(ls -A pages)" = x.html ] && [ "$(cat pages/x.html)" = old ] ||
    e2e_fail "the old page: $(ls -A pages) $(head -c 40 pages/x.html)"
# With room enough, the same page is written.
"$lab" html -o pages/small.html bubble_sort straight_insertion --count 200 ||
    e2e_fail "html with room enough failed"

# The watch of four long runs, on a terminal: the line on the main screen,
# and the terminal as the shell had it.
e2e_window 100 30
before=$(e2e_stty)
e2e_type_line "clear; (ulimit -v 200000; exec $(e2e_quote "$lab") watch bubble_sort bubble_sort bubble_sort bubble_sort --shape descending) 2> err; echo \$? > code.tmp; mv code.tmp exit_code"
code=$(e2e_wait_exit 60)
: > out
expect_out_of_memory "watch" \
    "holding the runs of bubble sort \(4 runs\): [0-9.]+ million operations need about [0-9]+ MB$"
e2e_expect_restored "$before"
echo "ok"
