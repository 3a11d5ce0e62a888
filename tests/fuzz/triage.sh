#!/bin/bash
# Replays every artifact that a fuzz run saved and prints one line per artifact: its file,
# the sanitizer's or libFuzzer's summary and the places of the first three frames inside the project, so
# that artifacts of one fault sort together.
# usage: triage.sh target artifact...   (target: a built fuzz target, e.g. build/module_run_fuzz)
set -u
target=$1
shift
for artifact in "$@"; do
    report=$(ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 timeout 60 "$target" -timeout=10 -rss_limit_mb=4096 "$artifact" 2>&1)
    summary=$(grep -m1 -E "^SUMMARY|ERROR: libFuzzer|runtime error" <<< "$report" | sed -E 's/0x[0-9a-f]+//g; s/==[0-9]+==//')
    frames=$(grep -E "^ +#[0-9]+ .* in " <<< "$report" | grep -v -E "sanitizer|fuzzer::|libc|LLVMFuzzer|fuzz_run|__asan|__ubsan" |
             head -3 | awk '{ print $NF }' | sed -E 's#.*/(engine|host|builtins|tests)/#\1/#' | tr '\n' ' ')
    [ -z "$summary" ] && summary="(no report: fixed, or not reproducible in one run)"
    echo "$(basename "$artifact")  $summary  $frames"
done
