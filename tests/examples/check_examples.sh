#!/usr/bin/env bash
# The example routines under ROOT/examples/routines, read as text (no Lua
# needed): every row of tests/examples/examples.tsv has its file, which
# gives itself the row's name and key and says in its head comment what to
# watch; every routine file there starts with a head comment, defines
# sort(page) and uses nothing the routine sandbox leaves out; the README's
# and the manual's lists of examples name every row's file.
# Prints one line per fault, FILE[:LINE]: what is wrong, and fails.
set -u
root=$1
dir=$root/examples/routines
table=$root/tests/examples/examples.tsv
failed=0
fault() { echo "$1"; failed=1; }

# What the sandbox has not: the libraries and loaders left out, and print,
# which may be absent.
missing='io|os|require|load|loadfile|loadstring|dofile|debug|package|collectgarbage|print'

# The code alone: comments and quoted strings blanked out.
code_of() { sed -E -e 's/--.*$//' -e 's/"([^"\\]|\\.)*"/""/g' -e "s/'([^'\\\\]|\\\\.)*'/''/g" "$1"; }

check_file() {
    local file=$1 base
    base=$(basename "$file")
    head -n 1 "$file" | grep -qE '^-- [^ ]' || fault "$base: does not start with a head comment"
    grep -qE '^function sort\(page\)' "$file" || fault "$base: does not define function sort(page)"
    code_of "$file" | grep -nwE "$missing" | while IFS=: read -r line text; do
        used=$(grep -owE "$missing" <<<"$text" | head -n 1)
        echo "$base:$line: uses $used, which a routine does not have"
    done | grep . && failed=1
    return 0
}

# The head comment: the lines before the first that is not a comment.
head_comment() { awk '!/^--/ {exit} {print}' "$1"; }

check_row() {
    local file=$1 name=$2 key=$3 path=$dir/$1
    [ -f "$path" ] || { fault "$file: missing from examples/routines"; return; }
    grep -qxF "name = \"$name\"" "$path" || fault "$file: does not say name = \"$name\""
    if [ "$key" = character ]; then
        grep -qE '^key = ' "$path" && ! grep -qxF 'key = "character"' "$path" &&
            fault "$file: its key is not \"character\""
    else
        grep -qxF "key = \"$key\"" "$path" || fault "$file: does not say key = \"$key\""
    fi
    head_comment "$path" | grep -q 'What to watch' ||
        fault "$file: its head comment does not say what to watch"
    awk -v f="$file" 'length > 79 {print f ":" FNR ": longer than 79 columns"}' "$path" |
        grep . && failed=1
    return 0
}

# The README's sub-part "Examples" of "Write your own routine", and the
# manual, name every example file.
readme_examples() {
    awk '/^## / {in_section = ($0 == "## Write your own routine")}
         in_section && /^### / {on = ($0 == "### Examples")}
         in_section && on' "$root/README.md"
}

[ -f "$table" ] || { echo "no table of examples at $table"; exit 1; }
[ -d "$dir" ] || { echo "no folder $dir"; exit 1; }
for file in "$dir"/*.lua; do
    [ -e "$file" ] && check_file "$file"
done
readme=$(readme_examples)
[ -n "$readme" ] || fault "README.md: no sub-part \"### Examples\" under \"## Write your own routine\""
rows=0
while IFS=$'\t' read -r file name key _; do
    [ -z "$file" ] || [ "${file#\#}" != "$file" ] && continue
    rows=$((rows + 1))
    check_row "$file" "$name" "$key"
    grep -qF "\`$file\`" <<<"$readme" || fault "README.md: the examples do not list $file"
    grep -qF "$file" "$root/ravelbox-lab.1" || fault "ravelbox-lab.1: does not name $file"
done <"$table"
[ "$rows" -gt 0 ] || fault "$table: no rows"
exit "$failed"
