#!/usr/bin/env bash
# The layer check must fail on an include from a folder above, the PC's own
# two floors included: a device must not use a service; and the lab's
# floors: a run's record must not use a view nor an output.
set -u
python=$1 check=$2
dir=$(mktemp -d) && trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/sorts" "$dir/ui" "$dir/pc/devices" "$dir/pc/services" "$dir/terminal" \
         "$dir/lab/run" "$dir/lab/view" "$dir/lab/outputs"
printf '#include "ui/menu.h"\n' >"$dir/sorts/upward.h"
printf '#include "pc/services/bios.h"\n' >"$dir/pc/devices/upward.cpp"
printf '#include "pc/devices/machine.h"\n' >"$dir/pc/upward.h"
printf '#include "sorts/page_view.h"\n' >"$dir/ui/downward.h"
printf '#include "pc/devices/video.h"\n#include "pc/cp437.h"\n' >"$dir/pc/services/downward.cpp"
printf '#include "pc/services/console.h"\n#include "pc/devices/video.h"\n' >"$dir/terminal/downward.cpp"
printf '#include "lab/view/watch_model.h"\n' >"$dir/lab/run/upward.h"
printf '#include "lab/outputs/trace.h"\n' >"$dir/lab/view/upward.cpp"
printf '#include "lab/view/watch_model.h"\n#include "lab/run/held_run.h"\n' >"$dir/lab/outputs/downward.cpp"
printf '#include <lua.hpp>\n' >"$dir/lab/run/counting.cpp"
printf '#include <lua.hpp>\n' >"$dir/lab/run/user_routine_lua.cpp"
out=$("$python" "$check" "$dir") && { echo "the check passed an upward include"; exit 1; }
for fault in 'sorts/upward.h:1: src/sorts/ may not include ui/menu.h' \
             'devices/upward.cpp:1: src/pc/devices/ may not include pc/services/bios.h' \
             'pc/upward.h:1: src/pc/ may not include pc/devices/machine.h' \
             'run/upward.h:1: src/lab/run/ may not include lab/view/watch_model.h' \
             'view/upward.cpp:1: src/lab/view/ may not include lab/outputs/trace.h' \
             'run/counting.cpp:1: only src/lab/run/user_routine_lua.cpp includes Lua'; do
    grep -qF "$fault" <<<"$out" || { echo "not caught: $fault in: $out"; exit 1; }
done
grep -q -e downward -e "run/user_routine_lua.cpp:1:" <<<"$out" && { echo "a downward include was refused: $out"; exit 1; }
exit 0
