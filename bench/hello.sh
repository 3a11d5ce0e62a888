#!/usr/bin/env bash
# Times the bundled hello request (examples/hello.request) as a web server runs it: one
# process per request, the request body on standard input. Prints, for scriptrun and for a
# minimal C CGI program that writes the same response (bench/hello_cgi.c), the best wall
# time of one request over the runs, the peak resident memory and the callgrind
# instruction count, and the ratio of the two times.
#
# Usage: bench/hello.sh [-n RUNS] [-s PATH_TO_SCRIPTRUN]
set -u

here=$(cd "$(dirname "$0")" && pwd)
runs=200
scriptrun="$here/../build/release/scriptrun"
while getopts "n:s:h" opt; do
    case $opt in
    n) runs=$OPTARG ;;
    s) scriptrun=$OPTARG ;;
    *) sed -n '2,9p' "$0"; exit 2 ;;
    esac
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$scriptrun" "$work/scriptrun"
cp "$here/../examples/hello.js" "$here/../examples/hello.request" "$work/"
echo "MODULE_DIR=." > "$work/QOLT.config"
cc -O2 -o "$work/hello_cgi" "$here/hello_cgi.c"
export GATEWAY_INTERFACE=CGI/1.1 REQUEST_METHOD=POST
CONTENT_LENGTH=$(wc -c < "$work/hello.request")
export CONTENT_LENGTH

cd "$work"
"$work/scriptrun" < "$work/hello.request" > "$work/expected"
"$work/hello_cgi" < "$work/hello.request" | cmp -s - "$work/expected" || echo "the C program's response differs" >&2

# The best wall time of one run, in milliseconds.
best_ms() {
    local best="" i start end
    for ((i = 0; i < runs; i++)); do
        start=$EPOCHREALTIME
        "$@" < "$work/hello.request" > /dev/null
        end=$EPOCHREALTIME
        best=$(awk -v a="$start" -v b="$end" -v best="$best" \
            'BEGIN { t = (b - a) * 1000; if (best == "" || t < best) best = t; printf "%.3f", best }')
    done
    echo "$best"
}
peak_kb() { /usr/bin/time -f %M "$@" < "$work/hello.request" 2>&1 > /dev/null | tail -1; }
instructions() {
    valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$@" < "$work/hello.request" > /dev/null 2>&1
    grep -m1 '^summary:' "$work/cg.out" | awk '{print $2}'
}

ours=$(best_ms ./scriptrun)
floor=$(best_ms ./hello_cgi)
printf "%-10s %10s %10s %14s\n" program "best ms" "peak KB" instructions
printf "%-10s %10s %10s %14s\n" scriptrun "$ours" "$(peak_kb ./scriptrun)" "$(instructions ./scriptrun)"
printf "%-10s %10s %10s %14s\n" hello_cgi "$floor" "$(peak_kb ./hello_cgi)" "$(instructions ./hello_cgi)"
awk -v a="$ours" -v b="$floor" 'BEGIN { printf "scriptrun / C program: %.2f\n", a / b }'
