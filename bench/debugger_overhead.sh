#!/usr/bin/env bash
# Times the bundled hello request under scriptrun and under scriptrun-debug with nobody
# listening on its DEBUG_PORT (the client is the loopback address, so the debug program
# tries its call-back and finds no debugger), median wall time of many runs each (the two in turn), and prints
# both medians and their difference in milliseconds.
#
# Usage: bench/debugger_overhead.sh [-n RUNS] [-b BUILD_DIR]
set -u

here=$(cd "$(dirname "$0")" && pwd)
runs=300
build="$here/../build/release"
while getopts "n:b:h" opt; do
    case $opt in
    n) runs=$OPTARG ;;
    b) build=$OPTARG ;;
    *) sed -n '2,7p' "$0"; exit 2 ;;
    esac
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/scriptrun" "$build/scriptrun-debug" "$here/../examples/hello.js" "$work/"
cp "$here/../examples/hello.request" "$work/request"
# A port on which nothing listens: bound here, never listened on, for the whole timing.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
printf 'MODULE_DIR=.\nDEBUG_PORT=%s\n' "$port" > "$work/QOLT.config"
length=$(wc -c < "$work/request")

# The two programs run in turn, so that a change in the machine's load touches both alike.
python3 - "$work" "$runs" "$length" <<'PY'
import statistics, subprocess, sys, time
work, runs, length = sys.argv[1], int(sys.argv[2]), sys.argv[3]
env = {"REMOTE_ADDR": "127.0.0.1", "CONTENT_LENGTH": length}
times = {"scriptrun": [], "scriptrun-debug": []}
request = open(work + "/request", "rb").read()
for _ in range(runs):
    for program in times:
        start = time.perf_counter()
        subprocess.run(["./" + program], cwd=work, env=env, input=request, stdout=subprocess.DEVNULL, check=True)
        times[program].append(time.perf_counter() - start)
plain = statistics.median(times["scriptrun"]) * 1000
debug = statistics.median(times["scriptrun-debug"]) * 1000
print("| hello request, no debugger listening (median of %d runs) | scriptrun %.3f ms | scriptrun-debug %.3f ms "
      "| difference %+.3f ms |" % (runs, plain, debug, debug - plain))
PY
