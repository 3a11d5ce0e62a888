#!/usr/bin/env bash
# The entry call of a request, from a table: each row's text is sent as the P record of a
# CGI request on standard input and of a command-line request. A row that runs must give
# exactly the expected response; a refused row must give exactly one S record with its code
# and message head, no record of the modules' top-level code (nothing ran) and no new file
# beside the program (no database was opened).
#
# Table rows (tab-separated; '#' starts a comment line):
#   ran <TAB> text <TAB> the response after the header
#   EVAL 1730 | EVAL 1725 | PARSE 1720 | PARSE 1730 <TAB> text
# For "EVAL 1730" the whole message is checked: the limits' refusal quotes the text.
set -u
program=$1
folder=$(cd "$2" && pwd)

work=$(mktemp -d /tmp/scriptrun-entry.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$folder/." "$work/"
cp "$program" "$work/scriptrun"
cd "$work"
export LC_ALL=C

fail=0
failed() { echo "$1"; fail=1; }

# A CountedText field of plain bytes: class '0' + k, k digits of the length, the bytes.
counted() { local n=${#1}; printf '%s%s%s' "${#n}" "$n" "$1"; }
request_of() { printf 'P%sM%s%s%s' "$(counted "$1")" 11 "$(counted "$(counted entry.js)")" ""; }

# Splits an S record: sets code and message (percent-decoded); false when the text is not
# exactly one S record.
split_error_record() {
  local text=$1
  [ "${text:0:1}" = S ] || return 1
  local k=$(( $(printf '%d' "'${text:1:1}") - 48 ))
  local length=$((10#${text:2:k}))
  code=${text:2+k:length}
  local field=${text:2+k+length}
  local class=$(printf '%d' "'${field:0:1}")
  k=$((class >= 65 ? class - 65 : class - 48))
  length=$((10#${field:1:k}))
  local encoded=${field:1+k}
  [ ${#encoded} -eq "$length" ] || return 1
  message=$(printf '%b' "${encoded//%/\\x}")
}

header=$'Content-type: text/plane;charset=UTF-8\r\n\r\n'
top_record=$(printf 's%s%s' "$(counted top)" 11)
files_before=$(ls | sort)

check_response() {  # form, want, text, expected body, the response body
  local form=$1 want=$2 text=$3 expected=$4 body=$5
  local files=$(ls | grep -v '^run\.log$' | sort)
  [ "$files" = "$files_before" ] || failed "$form '$text': files changed: $(echo $files)"
  if [ "$want" = ran ]; then
    [ "$body" = "$expected" ] || failed "$form '$text': response '$body', expected '$expected'"
    return
  fi
  [[ "$body" == *"$top_record"* ]] && failed "$form '$text': top-level code ran"
  local kind=${want% *} number=${want#* }
  if ! split_error_record "$body"; then
    failed "$form '$text': not one S record: '$body'"
    return
  fi
  [ "$code" = "$number" ] || failed "$form '$text': code $code, expected $number"
  local head="$kind ERROR $number ("
  [ "${message:0:${#head}}" = "$head" ] || failed "$form '$text': message '$message'"
  if [ "$want" = "EVAL 1730" ]; then
    local whole="EVAL ERROR 1730 (MainScript:0:0) : TOP関数のフォーマット不正 '$text'"
    [ "$message" = "$whole" ] || failed "$form '$text': message '$message', expected '$whole'"
  fi
}

rows=0
while IFS=$'\t' read -r want text expected; do
  [ -z "$want" ] || [ "${want:0:1}" = '#' ] && continue
  rows=$((rows + 1))
  request=$(request_of "$text")
  printf '%s' "$request" > request.body
  body=$(env -i PATH="$PATH" CONTENT_LENGTH=${#request} REMOTE_ADDR=127.0.0.1 ./scriptrun < request.body; printf .)
  body=${body%.}
  rm -f request.body
  if [ "${body:0:${#header}}" != "$header" ]; then
    failed "CGI '$text': no header: '$body'"
  else
    check_response CGI "$want" "$text" "$expected" "${body:${#header}}"
  fi
  body=$(env -i PATH="$PATH" ./scriptrun "$request" 'who=me'; printf .)
  check_response command-line "$want" "$text" "$expected" "${body%.}"
done < "$folder/cases"

[ "$rows" -gt 0 ] || failed "the table has no rows"
exit $fail
