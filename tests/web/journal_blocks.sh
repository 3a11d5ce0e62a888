#!/usr/bin/env bash
# Behind lighttpd, which ends a CGI program with SIGTERM once its output is closed: many
# POSTs of a request fixture, from a few clients at once, and the journal must then hold one
# whole block per request, each exactly the fixture's expected journal.
set -u
program=$1
fixture=$2
requests=${3:-50}
clients=5
source "$(dirname "$0")/lighttpd_server.sh"

install_program "$program" "$(dirname "$fixture")/common" "$fixture"
start_lighttpd
log=$work/docroot/cgi-bin/$(cat "$fixture/journal_name" 2>/dev/null || echo run.log)

post_requests() {  # count
  local i
  for i in $(seq 1 "$1"); do
    curl -s -m 20 --data-binary @"$fixture/stdin" -H 'Content-Type: application/octet-stream' \
      -o /dev/null -w '%{http_code}\n' "$(cgi_url)"
  done
}
for c in $(seq 1 $clients); do
  post_requests $((requests / clients + (c <= requests % clients))) > "$work/status.$c" &
done
wait $(jobs -p | grep -v "^$server_pid\$")

fail=0
ok=$(cat "$work"/status.* | grep -c '^200$')
[ "$ok" -eq "$requests" ] || { echo "$ok of $requests requests answered 200"; fail=1; }

# A program may still be writing its block after its response has arrived.
stamp='[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}'
ends=0
for try in $(seq 1 100); do
  ends=$(grep -c '^=====  end : ' "$log" 2>/dev/null)
  [ "${ends:-0}" -ge "$requests" ] && break
  sleep 0.1
done
for i in $(seq 1 "$requests"); do cat "$fixture/expected_journal"; done > "$work/expected_log"
sed -E "s#$stamp#STAMP#g" "$log" > "$work/actual_log" 2>/dev/null
if ! cmp -s "$work/expected_log" "$work/actual_log"; then
  echo "the journal holds $(grep -c '^-----  start : ' "$work/actual_log") start lines and ${ends:-0} end lines" \
       "for $requests requests, or blocks that differ from the expected one:"
  diff "$work/expected_log" "$work/actual_log" | head -10
  fail=1
fi
exit $fail
