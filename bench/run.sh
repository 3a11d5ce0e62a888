#!/usr/bin/env bash
# Times the scripts in bench/scripts under scriptrun and, where installed, under mujs and
# duktape (duk), best wall time of several runs, and prints each time with its ratio to ours.
# A run that fails (exit status, time limit, or output other than the expected file: the
# script's .scriptrun.out for scriptrun, whose console lines carry "(L) " and quote Strings,
# its .out for the others) marks its cell "failed"; the other rows and engines still run.
#
# With -c, each row also shows the instructions scriptrun executed (callgrind's total Ir, a
# figure that other load on the machine does not disturb). With -k SCALE, scriptrun alone
# runs main(SCALE) (the scripts that take a scale do SCALE times the work), its output
# unchecked: compare the times and counts with those of -k 1 to see how the work grows.
# With -C, the other engines' instruction counts are shown too, each with the ratio of its
# count to scriptrun's: a comparison that load on the machine does not disturb.
#
# Usage: bench/run.sh [-n RUNS] [-s PATH_TO_SCRIPTRUN] [-t SECONDS_LIMIT] [-c] [-C] [-k SCALE] [SCRIPT ...]
set -u

here=$(cd "$(dirname "$0")" && pwd)
runs=5
limit=120
scriptrun="$here/../build/scriptrun"
count=0
count_others=0
scale=""
while getopts "n:s:t:cCk:h" opt; do
    case $opt in
    n) runs=$OPTARG ;;
    s) scriptrun=$OPTARG ;;
    t) limit=$OPTARG ;;
    c) count=1 ;;
    C) count=1; count_others=1 ;;
    k) scale=$OPTARG ;;
    *) sed -n '2,15p' "$0"; exit 2 ;;
    esac
done
shift $((OPTIND - 1))

if [ $# -gt 0 ]; then
    scripts=("$@")
else
    scripts=("$here"/scripts/*.js)
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# scriptrun reads its configuration beside the program and its modules from MODULE_DIR, so
# it runs from a folder holding a copy of the program, a configuration and the scripts.
ours_dir="$work/ours"
mkdir "$ours_dir"
if [ -x "$scriptrun" ]; then
    cp "$scriptrun" "$ours_dir/scriptrun"
fi
echo "MODULE_DIR=." > "$ours_dir/QOLT.config"

engines=(scriptrun)
for other in mujs duk; do
    [ -n "$scale" ] && break
    if command -v "$other" > /dev/null 2>&1; then
        engines+=("$other")
    fi
done

# Sets command to the command line of one engine for one script. The other engines get the
# script with the prelude (console.log) and the postlude (the call of main) in one file,
# since mujs runs only the first file it is given.
set_command() {
    local engine=$1 script=$2
    if [ "$engine" = scriptrun ]; then
        cp "$script" "$ours_dir/"
        command=("$ours_dir/scriptrun" -e "main($scale)" "$(basename "$script")")
    else
        local joined="$work/$(basename "$script")"
        cat "$here/prelude.js" "$script" "$here/postlude.js" > "$joined"
        command=("$engine" "$joined")
    fi
}

# Prints the best wall time in seconds over the runs, or "failed".
best_time() {
    local expected=$1
    shift
    local best="" i start end elapsed
    for ((i = 0; i < runs; i++)); do
        start=$EPOCHREALTIME
        if ! (cd "$ours_dir" && timeout "$limit" "$@" > "$work/out" 2> "$work/err" < /dev/null); then
            echo failed
            return
        fi
        end=$EPOCHREALTIME
        if [ -z "$scale" ] && ! cmp -s "$work/out" "$expected"; then
            echo failed
            return
        fi
        elapsed=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')
        if [ -z "$best" ] || awk -v a="$elapsed" -v b="$best" 'BEGIN { exit !(a < b) }'; then
            best=$elapsed
        fi
    done
    echo "$best"
}

# Prints the instruction count of one command line.
instructions() {
    (cd "$ours_dir" && valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$@" > /dev/null 2>&1 < /dev/null)
    grep -m1 '^summary:' "$work/cg.out" | awk '{print $2}'
}

printf "best of %d runs, wall seconds; ratio = that engine's time / scriptrun's\n" "$runs"
header=$(printf "%-10s %10s" script scriptrun)
[ $count = 1 ] && header+=$(printf " %14s" instructions)
for engine in "${engines[@]:1}"; do
    header+=$(printf " %10s %7s" "$engine" ratio)
    [ $count_others = 1 ] && header+=$(printf " %14s %7s" "instructions" "ratio")
done
echo "$header"

for script in "${scripts[@]}"; do
    name=$(basename "$script" .js)
    row=""
    ours=""
    ours_count=""
    for engine in "${engines[@]}"; do
        set_command "$engine" "$script"
        expected="${script%.js}.out"
        [ "$engine" = scriptrun ] && expected="${script%.js}.scriptrun.out"
        t=$(best_time "$expected" "${command[@]}")
        if [ "$engine" = scriptrun ]; then
            ours=$t
            row+=$(printf "%-10s %10s" "$name" "$t")
            if [ $count = 1 ]; then
                ours_count=$(instructions "${command[@]}")
                row+=$(printf " %14s" "$ours_count")
            fi
        else
            ratio=-
            if [ "$t" != failed ] && [ "$ours" != failed ]; then
                ratio=$(awk -v a="$t" -v b="$ours" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')
            fi
            row+=$(printf " %10s %7s" "$t" "$ratio")
            if [ $count_others = 1 ]; then
                n=-
                ratio=-
                if [ "$t" != failed ]; then
                    n=$(instructions "${command[@]}")
                    ratio=$(awk -v a="$n" -v b="$ours_count" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')
                fi
                row+=$(printf " %14s %7s" "$n" "$ratio")
            fi
        fi
    done
    echo "$row"
done
