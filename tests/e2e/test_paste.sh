# Pasted keys arrive whole and in order, however fast the terminal sends
# them: a long path pasted at the file prompt is taken as pasted; 4000 keys
# pasted at a menu walk the menus and type a name exactly as sent; a paste of
# a megabyte keeps the program's memory bounded and it answers the next key.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init paste
e2e_window 80 25

help_line() { e2e_screen | sed -n 24p; }
status_line() { e2e_screen | sed -n 25p | sed 's/ *$//'; }
rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
read_bytes() { awk '/^rchar/ {print $2}' "/proc/$1/io"; }

# A relative path of 72 characters, to a file in the scratch directory.
dir=a-directory-with-a-long-name
path=$dir/the-file-with-its-own-rather-long-names.txt
[ ${#path} = 72 ] || e2e_fail "the path is ${#path} characters, not 72"
mkdir "$E2E_DIR/$dir"
printf 'pasted\r\n' > "$E2E_DIR/$path"
printf 'walked\r\n' > "$E2E_DIR/paste-ok.txt"

e2e_run x
e2e_wait_text "radix exchange; random chars"
pid=$(e2e_pid) || e2e_fail "no program running"

# The path in one burst at the prompt.
e2e_keys Down Enter Down Enter
e2e_wait_text "name: "
e2e_keys -l "$path"
e2e_keys Enter
e2e_wait_text "...ile $path" 5  # the status line keeps its last 76 characters
[ "$(status_line)" = "...ile $path" ] || e2e_fail "status line: $(status_line)"

# 4001 keys in one burst from the main menu (on "set input"): up to EXIT,
# down to "set input" and 999 times down and up again around it, Enter; in
# the input menu (on "file") 495 times down and up, Enter; at the prompt a
# name typed with 249 blocks of two characters and two backspaces between its
# halves. A key lost or out of order anywhere ends elsewhere: on EXIT, on
# another item, or with another name.
down=$'\e[B' up=$'\e[A'
keys=$up$down
for ((i = 0; i < 999; i++)); do keys+=$down$up; done
keys+=$'\r'
for ((i = 0; i < 495; i++)); do keys+=$down$up; done
keys+=$'\r'"paste-"
for ((i = 0; i < 249; i++)); do keys+=$'xy\x7f\x7f'; done
keys+=$'ok.txt\r'
count=$(printf '%s' "$keys" | sed 's/\x1b\[[AB]/K/g' | wc -c)
[ "$count" = 4001 ] || e2e_fail "$count keys, not 4001"
e2e_keys -l "$keys"
e2e_wait_text "radix exchange; input file paste-ok.txt" 10
[ "$(status_line)" = "radix exchange; input file paste-ok.txt" ] || e2e_fail "status line: $(status_line)"
help_line | grep -q "Specify source of input" || e2e_fail "the main menu is not on set input"

# A megabyte pasted at the main menu: every key past what the keyboard holds
# is dropped, memory stays bounded, and the next key is answered.
rss_before=$(rss_kb "$pid")
read_before=$(read_bytes "$pid")
head -c 1048576 /dev/zero | tr '\0' 'q' > "$E2E_DIR/flood"
e2e_tmux load-buffer "$E2E_DIR/flood"
e2e_tmux paste-buffer -t e2e
for ((tries = 200; tries > 0; tries--)); do
    kill -0 "$pid" 2>/dev/null || e2e_fail "the program died of the flood"
    [ $(($(read_bytes "$pid") - read_before)) -ge 1048576 ] && break
    sleep 0.05
done
[ $tries -gt 0 ] || e2e_fail "the program did not read the flood within 10 s"
rss_after=$(rss_kb "$pid")
[ $((rss_after - rss_before)) -le 1024 ] ||
    e2e_fail "memory grew from $rss_before kB to $rss_after kB"
e2e_keys Down
e2e_wait_text "Perform sort using" 10
e2e_keys Up Up Enter
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "EXIT did not end with 0"
echo "ok"
