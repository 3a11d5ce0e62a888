#!/usr/bin/env bash
# Installs what is missing from Debian's packages, builds scriptrun into build-example/ and
# runs the bundled request through it as a web server would, then the same module from the
# console.
set -euo pipefail
cd "$(dirname "$0")/.."

bash examples/install_packages.sh cmake make g++ libsqlite3-0

cmake -S . -B build-example -DSCRIPTRUN_TESTS=OFF >/dev/null
cmake --build build-example -j "$(nproc)" --target scriptrun >/dev/null
# The configuration stands beside the program; its module folder is made absolute so that
# the program runs from any directory.
sed "s#^MODULE_DIR=.*#MODULE_DIR=\"$PWD/examples\"#" examples/QOLT.config > build-example/QOLT.config

echo "== the bundled request, as a web server runs it"
CONTENT_LENGTH=$(wc -c < examples/hello.request) ./build-example/scriptrun < examples/hello.request
echo
echo "== the same module from the console"
./build-example/scriptrun -e 'main("hi", "console")' hello.js
