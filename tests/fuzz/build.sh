#!/bin/bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# into tests/fuzz/build/ (not part of the CTest run), and their seed corpora from the e2e
# fixtures into tests/fuzz/build/seeds/<target>/ (make_seeds.sh; it needs the image writer
# of a CMake build, build/release by default, or SCRIPTRUN_IMAGE_WRITER). The program's
# sources are compiled with SCRIPTRUN_FUZZ=1: script loops and run-phase storage have a
# budget per run (engine/run_budget.h) and the response stream stays open between the
# in-process runs.
#
# Run each target in a scratch folder of its own (a run writes database files where scripts
# name them); -fork with -ignore_* keeps fuzzing past a finding, and every finding is saved
# under raw/<target>/:
#   tests/fuzz/build.sh && cd tests/fuzz/build && mkdir -p corpus/field_codec &&
#   ./field_codec_fuzz -max_total_time=180 corpus/field_codec ../seeds
#   mkdir -p corpus/module_run raw/module_run scratch/module_run && cd scratch/module_run &&
#   ../../module_run_fuzz -dict=../../module_run.dict -max_len=8192 -timeout=10 -rss_limit_mb=4096 \
#       -fork=3 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -max_total_time=1800 \
#       -artifact_prefix=../../raw/module_run/ ../../corpus/module_run ../../seeds/module_run
# and the same for request_run (-max_len=8192, no -dict) and image_run (-max_len=65536).
# module_run: the first line of an input is the entry call, the rest the module text.
# request_run: an input is a request body; its modules come from build/request_modules.
# image_run: the first line is the entry call, the rest a compiled image.
# Replay one finding with ./<target> file (SCRIPTRUN_FUZZ_STDOUT=1 shows the run's output),
# shrink it with ./<target> -minimize_crash=1 -runs=20000 file, and sort many with
# tests/fuzz/triage.sh ./<target> raw/<target>/*.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out="$root/tests/fuzz/build"
mkdir -p "$out/objects"
flags=(-std=c++20 -g -O1 -Wall -Wextra -fno-omit-frame-pointer -DSCRIPTRUN_DEBUGGER=0 -DSCRIPTRUN_FUZZ=1 -I "$root"
       -fsanitize=address,undefined -fno-sanitize-recover=undefined)
export out
compile() {
    local source=$1
    local object="$out/objects/$(echo "${source#$root/}" | tr / _).o"
    if [ ! -f "$object" ] || [ "$source" -nt "$object" ] || [ -n "$(find "$root/engine" "$root/host" "$root/builtins" "$root/platform" -name '*.h' -newer "$object" -print -quit)" ]; then
        clang++ "${flags[@]}" -fsanitize=fuzzer-no-link -c "$source" -o "$object"
    fi
    echo "$object"
}
export -f compile
export root
export flags_text="${flags[*]}"
sources=("$root"/engine/*/*.cpp "$root"/host/*.cpp "$root"/host/db/*.cpp "$root"/platform/*.cpp
         "$root"/builtins/*.cpp "$root"/builtins/regexp/*.cpp "$root"/tests/fuzz/run_budget.cpp
         "$root"/tests/fuzz/fuzz_run.cpp)
objects=()
for source in "${sources[@]}"; do
    objects+=("$out/objects/$(echo "${source#$root/}" | tr / _).o")
done
printf '%s\n' "${sources[@]}" |
    xargs -P "${FUZZ_BUILD_JOBS:-8}" -I{} bash -c 'read -ra flags <<< "$flags_text"; compile "$1" > /dev/null' _ {}
rm -f "$out/libscriptrun_fuzz.a"
ar rcs "$out/libscriptrun_fuzz.a" "${objects[@]}"
for target in field_codec_fuzz module_run_fuzz request_run_fuzz image_run_fuzz; do
    clang++ "${flags[@]}" -fsanitize=fuzzer "$root/tests/fuzz/$target.cpp" \
        -Wl,--start-group "$out/libscriptrun_fuzz.a" -Wl,--end-group -ldl -o "$out/$target"
    echo "$out/$target"
done
bash "$root/tests/fuzz/make_seeds.sh" "$out"
