#!/usr/bin/env bash
# Runs the program as a CGI program behind a real web server: lighttpd with mod_cgi on a
# free loopback port, one HTTP POST of a request fixture's body, and the exact response body
# and content type checked. Stops the server on every way out.
set -u
program=$1
fixture=$2

lighttpd_bin=$(command -v lighttpd || echo /usr/sbin/lighttpd)
if [ ! -x "$lighttpd_bin" ]; then
  echo "lighttpd is not installed"
  exit 77
fi

work=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/docroot/cgi-bin"
common="$(dirname "$fixture")/common"
[ -d "$common" ] && cp -r "$common/." "$work/docroot/cgi-bin/"
cp -r "$fixture/." "$work/docroot/cgi-bin/"
cp "$program" "$work/docroot/cgi-bin/scriptrun"

port_is_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
port=
for try in $(seq 1 50); do
  candidate=$((20000 + RANDOM % 30000))
  if port_is_free "$candidate"; then port=$candidate; break; fi
done
[ -n "$port" ] || { echo "no free port"; exit 1; }

cat > "$work/lighttpd.conf" <<CONF
server.document-root = "$work/docroot"
server.bind = "127.0.0.1"
server.port = $port
server.modules = ( "mod_cgi" )
server.errorlog = "$work/error.log"
\$HTTP["url"] =~ "^/cgi-bin/" { cgi.assign = ( "" => "" ) }
CONF

"$lighttpd_bin" -D -f "$work/lighttpd.conf" > "$work/server.out" 2>&1 &
server_pid=$!
for try in $(seq 1 100); do
  port_is_free "$port" || break
  sleep 0.05
done

curl -s -m 20 -D "$work/headers" --data-binary @"$fixture/stdin" -H 'Content-Type: application/octet-stream' \
  -o "$work/body" "http://127.0.0.1:$port/cgi-bin/scriptrun"
status=$?
fail=0
if [ $status -ne 0 ]; then
  echo "curl failed ($status)"; cat "$work/server.out" "$work/error.log" 2>/dev/null | tail -20
  exit 1
fi
header='Content-type: text/plane;charset=UTF-8'
# The program's header line is the CGI header; the rest of its output is the body.
tail -c +$(( ${#header} + 5 )) "$fixture/expected" > "$work/expected_body"
if ! cmp -s "$work/expected_body" "$work/body"; then
  echo "response body differs:"
  diff <(od -c "$work/expected_body") <(od -c "$work/body") | head -20
  fail=1
fi
if ! grep -qi '^Content-Type: text/plane;charset=UTF-8' "$work/headers"; then
  echo "content type missing:"; cat "$work/headers"
  fail=1
fi
exit $fail
