#!/usr/bin/env bash
# The README's first command on a machine with CMake and a C++ compiler only:
# GoogleTest, Google Benchmark, pkg-config and the terminfo library hidden
# from the configure. It must build the program, and nothing but the program,
# and the program must start.
#
#   check_first_build.sh SOURCE_DIR SCRATCH_DIR
set -u
source_dir=$1 scratch=$2
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1

# The command as the README gives it, on a build folder of our own; four
# compilers at a time, the machine is shared.
command=$(sed -n '/^## Build and start/,/^## /{/^    cmake /{s/^    //p;q}}' "$source_dir/README.md")
[ -n "$command" ] || { echo "no 'cmake' command under '## Build and start' in README.md"; exit 1; }
hidden="-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"
hidden="$hidden -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON -DCMAKE_DISABLE_FIND_PACKAGE_Terminfo=ON"
build="$scratch/build"
command=${command//-B build/-B \"$build\" $hidden}
command=${command//--build build -j/--build \"$build\" -j4}
command=${command//.\/build\/ravelbox/\"$build\"\/ravelbox}
echo "$command"

# The program starts: without a terminal it refuses with its own message.
(cd "$source_dir" && eval "$command") < /dev/null > "$scratch/out" 2> "$scratch/err"
code=$?
if [ "$code" != 1 ] || ! grep -qx "Requires EGA or VGA display." "$scratch/out"; then
    echo "exit $code; output:"; tail -n 30 "$scratch/out" "$scratch/err"; exit 1
fi
grep -q "Left out: .*the benchmarks" "$scratch/out" || { echo "no word of what was left out"; exit 1; }
"$build/ravelbox" --version | grep -q "^ravelbox [0-9]" || { echo "--version said nothing"; exit 1; }

# ctest there fails, and says why without being asked for the output.
ctest --test-dir "$build" > "$scratch/ctest" 2>&1 && { echo "ctest passed on no tests"; exit 1; }
grep -q "BUILD_TESTING=ON" "$scratch/ctest" ||
    { echo "ctest did not say why it failed:"; cat "$scratch/ctest"; exit 1; }

# The program alone was built.
for target in unit_tests ravelbox_bench libravelbox_headless.a; do
    found=$(find "$build" -name "$target" -type f | head -n 1)
    [ -z "$found" ] || { echo "built though not asked for: $found"; exit 1; }
done

# Asked for, the tests come without the unit tests, said once at the end.
cmake -S "$source_dir" -B "$scratch/tests" -DBUILD_TESTING=ON $hidden > "$scratch/out" 2>&1 ||
    { cat "$scratch/out"; exit 1; }
grep -q "^-- Left out: the terminfo colour lookup .*; the unit tests .*; the benchmarks " \
    "$scratch/out" || { echo "the configure did not say what it left out:"; cat "$scratch/out"; exit 1; }
rm -rf "$scratch"
echo "ok"
