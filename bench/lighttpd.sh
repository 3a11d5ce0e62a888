#!/usr/bin/env bash
# Requests per second of the bundled hello request behind lighttpd's CGI module: scriptrun
# against php-cgi answering with a PHP page of the same response (apt-get install -y
# lighttpd php-cgi). One client sends the requests one after another over a kept-alive
# connection (curl), so each figure is a process start, the run and its exit, plus
# lighttpd's share. Prints the requests per second and the ratio.
#
# Usage: bench/lighttpd.sh [-n REQUESTS] [-p PORT] [-s PATH_TO_SCRIPTRUN]
set -u

here=$(cd "$(dirname "$0")" && pwd)
requests=500
port=18093
scriptrun="$here/../build/scriptrun"
while getopts "n:p:s:h" opt; do
    case $opt in
    n) requests=$OPTARG ;;
    p) port=$OPTARG ;;
    s) scriptrun=$OPTARG ;;
    *) sed -n '2,9p' "$0"; exit 2 ;;
    esac
done

work=$(mktemp -d)
cp "$scriptrun" "$work/scriptrun.cgi"
cp "$here/../examples/hello.js" "$here/../examples/hello.request" "$work/"
echo "MODULE_DIR=." > "$work/QOLT.config"
cat > "$work/hello.php" <<'PHP'
<?php
header("Content-type: text/plane;charset=UTF-8");
echo "s17messageC14hello,%20worldA1215sizesO5O5C11101110";
PHP
cat > "$work/lighttpd.conf" <<CONF
server.document-root = "$work"
server.port = $port
server.bind = "127.0.0.1"
server.modules = ("mod_cgi")
server.errorlog = "$work/error.log"
server.pid-file = "$work/lighttpd.pid"
cgi.assign = (".cgi" => "", ".php" => "/usr/bin/php-cgi")
CONF
lighttpd -D -f "$work/lighttpd.conf" &
server=$!
trap 'kill $server; wait $server 2> /dev/null; rm -rf "$work"' EXIT
sleep 1

# Requests per second for one URL: the request body posted each time, the answer checked once.
rate() {
    local url=$1 i start end
    local list="$work/urls"
    : > "$list"
    for ((i = 0; i < requests; i++)); do
        printf 'url = "%s"\noutput = "/dev/null"\n' "$url" >> "$list"
    done
    curl -s --data-binary @"$work/hello.request" "$url" | tail -c 60 >&2
    echo >&2
    start=$EPOCHREALTIME
    curl -s --data-binary @"$work/hello.request" -K "$list"
    end=$EPOCHREALTIME
    awk -v a="$start" -v b="$end" -v n="$requests" 'BEGIN { printf "%.0f", n / (b - a) }'
}
ours=$(rate "http://127.0.0.1:$port/scriptrun.cgi")
php=$(rate "http://127.0.0.1:$port/hello.php")
printf "requests per second: scriptrun %s, php-cgi %s, scriptrun / php-cgi %s\n" "$ours" "$php" \
    "$(awk -v a="$ours" -v b="$php" 'BEGIN { printf "%.2f", a / b }')"
