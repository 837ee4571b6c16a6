#!/usr/bin/env bash
# run.sh unit|browser LAB [VIEW_SCRIPT [SOUND_NOTES]]: the player's tests
# under Node, or its browser tests in headless chromium; "skipped" and status
# 77 when what they need is not installed. VIEW_SCRIPT drives the watch's
# model for the scripted-keys test, SOUND_NOTES lists the lab's notes.
set -u
mode=$1
export RAVELBOX_LAB=$2
export RAVELBOX_VIEW_SCRIPT=${3:-}
export RAVELBOX_SOUND_NOTES=${4:-}
cd "$(dirname "$0")/.."
if ! command -v node >/dev/null 2>&1; then
  echo "skipped: node is not installed (Debian: nodejs)"
  exit 77
fi
case $mode in
  unit)
    exec node --test test/player.test.js test/replay.test.js test/view_script.test.js test/damaged.test.js test/layout.test.js test/notes.test.js test/sound.test.js test/own_page.test.js
    ;;
  browser)
    lacking=$(node -e 'process.stdout.write(require("./test/browser.js").missing())')
    if [ -n "$lacking" ]; then
      echo "skipped: $lacking"
      exit 77
    fi
    exec node --test test/browser.test.js test/screens.test.js test/sound_browser.test.js test/own_page_browser.test.js
    ;;
esac
echo "run.sh: no mode \"$mode\"" >&2
exit 2
