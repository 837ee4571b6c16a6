#!/usr/bin/env bash
# Every C++ source of the project as .clang-format says; prints the files
# that differ and fails.
set -u
clang_format=$1
mapfile -t files < <(git ls-files -co --exclude-standard -- '*.h' '*.cpp' 2>/dev/null ||
                     find src tests bench fuzz -name '*.h' -o -name '*.cpp')
[ ${#files[@]} -gt 0 ] || { echo "no sources found"; exit 1; }
"$clang_format" --dry-run --Werror "${files[@]}"
