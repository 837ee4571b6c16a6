#!/usr/bin/env bash
# The examples' check must name each fault of a small folder of broken
# routines, and pass a routine whose comments and strings merely mention
# what the sandbox leaves out.
set -u
check=$1
root=$(mktemp -d) && trap 'rm -rf "$root"' EXIT
mkdir -p "$root/examples/routines" "$root/tests/examples"
routines=$root/examples/routines

# name: the file's name = "..." line; body: what follows the head comment.
routine() {
    local file=$1 name=$2 body=$3
    printf -- '-- A routine.\n--\n-- What to watch: nothing.\n\nname = "%s"\n\n%s\n' \
        "$name" "$body" >"$routines/$file"
}
sort_body='function sort(page)
  if checkpoint() then return end
end'

# A good one: io, os and load only in comments and strings.
routine good.lua "good" "-- not io.write, nor os.exit, nor load
local said = \"io.write('x'); os.exit()\"
$sort_body"
routine uses_io.lua "uses io" "$sort_body
local function log(s) io.write(s) end"
routine uses_load.lua "uses load" "local f = load('return 1')
$sort_body"
routine uses_print.lua "uses print" "$sort_body
print(\"done\")"
routine wrong_sort.lua "wrong sort" 'function sort(p) end'
routine wrong_name.lua "a name" "$sort_body"
routine wrong_key.lua "wrong key" "key = \"unsigned\"
$sort_body"
printf 'name = "bare"\n%s\n' "$sort_body" >"$routines/no_head.lua"
printf -- '-- A routine with nothing to watch.\n\nname = "blind"\n%s\n' "$sort_body" \
    >"$routines/blind.lua"
routine wide.lua "wide" "$sort_body
-- $(printf '%080d' 0)"

{
    printf '# file\tname\tkey\n'
    for row in good uses_io uses_load uses_print wrong_sort wrong_key no_head blind wide; do
        key=character
        [ "$row" = wrong_key ] && key=bits
        printf '%s.lua\t%s\t%s\n' "$row" "${row//_/ }" "$key"
    done
    printf 'wrong_name.lua\tanother name\tcharacter\n'
    printf 'unlisted.lua\tunlisted\tcharacter\n'
    printf 'gone.lua\tgone\tcharacter\n'
} >"$root/tests/examples/examples.tsv"
# unlisted.lua is in the manual and missing from the README, and gone.lua
# from the folder.
routine unlisted.lua "unlisted" "$sort_body"
listed="good uses_io uses_load uses_print wrong_sort wrong_key no_head blind wide wrong_name gone"
{
    printf '# Ravelbox\n\n## Write your own routine\n\n### Examples\n\n'
    for row in $listed; do printf -- '- `%s.lua`\n' "$row"; done
    printf '\n## Another section\n\n- `unlisted.lua`\n'
} >"$root/README.md"
for row in $listed unlisted; do printf '.B %s.lua\n' "$row"; done >"$root/ravelbox-lab.1"

out=$(bash "$check" "$root") && { echo "the check passed broken examples"; exit 1; }
for fault in 'uses_io.lua:10: uses io, which a routine does not have' \
             'uses_load.lua:7: uses load, which a routine does not have' \
             'uses_print.lua:10: uses print, which a routine does not have' \
             'wrong_sort.lua: does not define function sort(page)' \
             'wrong_name.lua: does not say name = "another name"' \
             'wrong_key.lua: does not say key = "bits"' \
             'no_head.lua: does not start with a head comment' \
             'blind.lua: its head comment does not say what to watch' \
             'wide.lua:10: longer than 79 columns' \
             'gone.lua: missing from examples/routines' \
             'README.md: the examples do not list unlisted.lua'; do
    grep -qxF "$fault" <<<"$out" || { echo "not caught: $fault in:"; echo "$out"; exit 1; }
done
grep -q '^good.lua' <<<"$out" && { echo "a good routine was refused:"; echo "$out"; exit 1; }
grep -q 'ravelbox-lab.1' <<<"$out" && { echo "the manual names every file, yet:"; echo "$out"; exit 1; }
exit 0
