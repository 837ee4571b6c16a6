#!/usr/bin/env bash
# The manual page must render without a single warning under every checker
# that is installed: groff with all warnings, mandoc's lint, man-db's man -l.
set -u
page=$1
checked=0
failed=0

run_check() {
  local name=$1
  shift
  local messages
  messages=$("$@" 2>&1 >/dev/null)
  if [ -n "$messages" ]; then
    echo "$name warns:"
    echo "$messages"
    failed=1
  else
    echo "$name: clean"
  fi
  checked=1
}

if command -v groff >/dev/null; then
  run_check "groff -ww -man -Tutf8 -z" groff -ww -man -Tutf8 -z "$page"
fi
if command -v mandoc >/dev/null; then
  # mandoc prints its lint findings on standard output.
  out=$(mandoc -T lint -W warning "$page" 2>&1)
  if [ -n "$out" ]; then echo "mandoc -T lint warns:"; echo "$out"; failed=1; else echo "mandoc -T lint: clean"; fi
  checked=1
fi
if command -v man >/dev/null && man --help 2>&1 | grep -q -- --warnings; then
  run_check "man --warnings -l" env MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page"
fi

if [ "$checked" = 0 ]; then
  echo "skipped: neither groff nor mandoc is installed (Debian: groff-base or mandoc)"
  exit 77
fi
exit "$failed"
