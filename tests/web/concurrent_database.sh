#!/usr/bin/env bash
# Behind lighttpd, several clients at once, each sending requests that open one shared
# SQLite file, insert a row, read up to a hundred rows back and commit: every request must
# succeed (the connections wait for each other's locks) and the file must end up holding one
# row per request.
set -u
program=$1
clients=${2:-8}
per_client=${3:-5}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lighttpd_server.sh"

install_program "$program" "$here/shared-database"
cgi=$work/docroot/cgi-bin
printf 'MODULE_DIR=mods\nVAR=db_path:"%s"\n' "$work/shared.db" > "$cgi/QOLT.config"
setup=$(cd "$cgi" && ./scriptrun -e 'setup()' shared.js)
[ -z "$setup" ] || { echo "setup failed: $setup"; exit 1; }
start_lighttpd

counted() { local n=${#1}; printf '%s%s%s' "${#n}" "$n" "$1"; }
run_client() {  # client number
  local i entry request
  for i in $(seq 1 "$per_client"); do
    entry="add($1, $i)"
    request="P$(counted "$entry")M11$(counted "$(counted shared.js)")"
    curl -s -m 30 --data-binary "$request" -H 'Content-Type: application/octet-stream' "$(cgi_url)"
    echo
  done
}
for c in $(seq 1 "$clients"); do
  run_client "$c" > "$work/responses.$c" &
done
wait $(jobs -p | grep -v "^$server_pid\$")

fail=0
requests=$((clients * per_client))
# Each response: the rows record and the C record of one s record; anything else failed.
failed=$(cat "$work"/responses.* | grep -cv '^s14rows.*C10101110$')
if [ "$failed" -ne 0 ]; then
  echo "$failed of $requests requests failed, for example:"
  cat "$work"/responses.* | grep -v '^s14rows.*C10101110$' | head -3
  fail=1
fi
count=$(cd "$cgi" && ./scriptrun -e 'count_rows()' shared.js)
expected="(L) [[$requests,$requests]]"
[ "$count" = "$expected" ] || { echo "the file holds $count, expected $expected"; fail=1; }
exit $fail
