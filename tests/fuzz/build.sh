#!/bin/bash
# Builds the field codec's libFuzzer target with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into tests/fuzz/build/ (not part of the CTest run).
#   tests/fuzz/build.sh && mkdir -p tests/fuzz/build/corpus &&
#   tests/fuzz/build/field_codec_fuzz -max_total_time=180 tests/fuzz/build/corpus tests/fuzz/seeds
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out="$root/tests/fuzz/build"
mkdir -p "$out/objects"
flags=(-std=c++20 -g -O1 -Wall -Wextra -fno-omit-frame-pointer -DSCRIPTRUN_DEBUGGER=0 -I "$root"
       -fsanitize=address,undefined -fno-sanitize-recover=undefined)
objects=()
for source in "$root"/engine/*/*.cpp "$root"/host/*.cpp "$root"/platform/*.cpp; do
    object="$out/objects/$(basename "${source%.cpp}").o"
    clang++ "${flags[@]}" -fsanitize=fuzzer-no-link -c "$source" -o "$object"
    objects+=("$object")
done
clang++ "${flags[@]}" -fsanitize=fuzzer "$root/tests/fuzz/field_codec_fuzz.cpp" "${objects[@]}" -ldl \
    -o "$out/field_codec_fuzz"
echo "$out/field_codec_fuzz"
