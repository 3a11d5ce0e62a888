#!/usr/bin/env bash
# Installs what is missing from Debian's packages, then builds and runs every test three times:
# in a normal build, in the small-buffers build (first buffers and growth steps shrunk, so
# that the growth paths run) and under AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash examples/install_packages.sh cmake make g++ libgtest-dev libbenchmark-dev libsqlite3-0 lighttpd curl python3

jobs=$(nproc)
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run_suite build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_suite build/small -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSCRIPTRUN_SMALL_BUFFERS=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build/sanitize -DCMAKE_BUILD_TYPE=Debug -DSCRIPTRUN_SANITIZE=ON
