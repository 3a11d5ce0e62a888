#!/usr/bin/env bash
# Runs the program as a CGI program behind a real web server: lighttpd with mod_cgi on a
# free loopback port, one HTTP POST of a request fixture's body, and the exact response body
# and content type checked. Stops the server on every way out.
set -u
program=$1
fixture=$2
source "$(dirname "$0")/lighttpd_server.sh"

install_program "$program" "$(dirname "$fixture")/common" "$fixture"
start_lighttpd

curl -s -m 20 -D "$work/headers" --data-binary @"$fixture/stdin" -H 'Content-Type: application/octet-stream' \
  -o "$work/body" "$(cgi_url)"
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
