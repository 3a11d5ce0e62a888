#!/usr/bin/env bash
# A token pair issued in one response and echoed in the next request: the command-line form
# (never checked) issues the first pair, each CGI request that echoes the latest pair runs
# and gets a new one, and the pair from another client, a changed pair or a request without
# an entry call is refused with "X12NG12NG"; a failing record and the console mode's first
# catch point get a fresh pair. TOKEN_KEY appears in no response and no journal.
set -u
program=$1
area=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d /tmp/scriptrun-token.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$area/common/." "$work/"
cp "$program" "$work/scriptrun"
cd "$work"
secret=$(sed -n 's/^TOKEN_KEY="\(.*\)"$/\1/p' QOLT.config)
[ -n "$secret" ] || { echo "no TOKEN_KEY in the configuration"; exit 1; }

fail=0
failed() { echo "$1"; fail=1; }

# The CountedText at the start of $1 (a plain field: class '0' + k, k digits of the length,
# the payload): sets field and rest.
read_counted_text() {
  local text=$1
  local k=$(( $(printf '%d' "'${text:0:1}") - 48 ))
  local length=$((10#${text:1:k}))
  field=${text:1+k:length}
  rest=${text:1+k+length}
}

# Splits a response ending in an X record of a pair: sets before, key and digest. The digest
# is 37 characters (its field "237..."); the key field before it is found by its length digits,
# since the key's tag may itself hold an 'X'.
split_pair() {
  local response=$1
  key= digest=
  local n=${#response}
  [ "$n" -gt 41 ] && [ "${response:n-40:3}" = 237 ] || return 1
  digest=${response:n-37}
  local rest=${response:0:n-40}
  local m=${#rest} length lengths
  for length in 16 $(seq 9 15) $(seq 17 64); do  # the tag and 8 hex digits of the time first
    lengths="${#length}$length"
    local start=$((m - length - ${#lengths}))
    [ "$start" -ge 1 ] || break
    if [ "${rest:start:${#lengths}}" = "$lengths" ] && [ "${rest:start-1:1}" = X ]; then
      key=${rest:m-length}
      before=${rest:0:start-1}
      return 0
    fi
  done
  return 1
}

cgi() {  # address, body
  printf '%s' "$2" > body
  env -i PATH="$PATH" TZ=UTC REMOTE_ADDR="$1" CONTENT_LENGTH=${#2} ./scriptrun < body
}
ct() { local n=${#1}; printf '%d%d%s' ${#n} "$n" "$1"; }

header=$'Content-type: text/plane;charset=UTF-8\r\n\r\n'
ran_with='s13who11aC10101110'
call='P19main("a")M111816app.js'

first=$(env -i PATH="$PATH" TZ=UTC REMOTE_ADDR=10.1.2.3 ./scriptrun "$call" "")
split_pair "$first" || failed "command-line form: no token pair in: $first"
[ "$before" = "$ran_with" ] || failed "command-line form: ran as: $before"
case $key in *"$secret"*) failed "the key carries TOKEN_KEY: $key" ;; esac

for round in 1 2; do
  response=$(cgi 10.1.2.3 "Q$(ct "$key")$(ct "$digest")$call")
  last_key=$key last_digest=$digest
  split_pair "$response" || failed "round $round: no new pair in: $response"
  [ "$before" = "$header$ran_with" ] || failed "round $round: the echoed pair did not run: $response"
done

# The pair used once more is still good; from another client it is not.
response=$(cgi 10.1.2.3 "Q$(ct "$last_key")$(ct "$last_digest")$call")
split_pair "$response" && [ "$before" = "$header$ran_with" ] || failed "a pair used again: $response"

refused=$header'S141775C86EVAL%20ERROR%201775%20(app.js:0:0)%20:%20%E8%AA%8D%E8%A8%BC%E3%82%A8%E3%83%A9%E3%83%BCX12NG12NG'
response=$(cgi 10.1.2.4 "Q$(ct "$key")$(ct "$digest")$call")
[ "$response" = "$refused" ] || failed "another client: $response"

changed=${digest:0:3}$([ "${digest:3:1}" = 0 ] && echo 1 || echo 0)${digest:4}
response=$(cgi 10.1.2.3 "Q$(ct "$key")$(ct "$changed")$call")
[ "$response" = "$refused" ] || failed "a changed digest: $response"

response=$(cgi 10.1.2.3 "Q$(ct "$key")$(ct "$digest")M111816app.js")
case $response in
  "$header"S141800*X12NG12NG) ;;
  *) failed "a good pair without an entry call: $response" ;;
esac

# A request that fails before the check is not refused: its S record gets a fresh pair.
response=$(cgi 10.1.2.3 "Z")
split_pair "$response" || failed "an unknown record: no pair in: $response"
case $before in "$header"S141750*) ;; *) failed "an unknown record: $response" ;; esac

# Console mode: the first catch point's S record, then a pair.
response=$(./scriptrun -e 'main()' throws.js)
split_pair "$response" && [ "$before" = 'S10C13top%20message' ] || failed "console mode: $response"

if grep -qF "$secret" run.log; then failed "the journal shows TOKEN_KEY"; fi
exit $fail
