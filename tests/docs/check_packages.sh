#!/usr/bin/env bash
# The packages the README tells a new machine to install for the tests are
# the ones CI installs for the same command (CI adds clang 14's runtime for
# the fuzz targets, which the test command does not build; it asks for
# Node.js and npm only where they are missing, in a line of their own).
set -u
root=$1
readme=$(sed -n 's/^ *sudo apt-get install //p' "$root/README.md" | tr ' ' '\n' | sort)
ci=$(sed -n '/^for pkg in/,/; do/p' "$root/.ci/run" | sed -e 's/^for pkg in//' -e 's/; do//' -e 's/\\//' |
     tr -s ' \n' '\n' | grep -v -e '^$' -e '^libclang-rt-14-dev$'
     sed -n 's/^ *need+=(\(.*\))$/\1/p' "$root/.ci/run" | tr ' ' '\n')
ci=$(echo "$ci" | sort)
[ -n "$readme" ] || { echo "no 'sudo apt-get install' line in README.md"; exit 1; }
if [ "$readme" != "$ci" ]; then
    echo "README and .ci/run differ:"
    diff <(echo "$readme") <(echo "$ci")
    exit 1
fi
echo "ok: $(echo $readme)"
