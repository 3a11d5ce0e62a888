#!/usr/bin/env bash
# Keeps README.md's examples and the fixtures that run them in step, and runs the examples
# that the README says are refused.
#   check_readme_examples.sh README PROGRAM
# The README marks what is checked with HTML comments (invisible when rendered):
#   <!-- dialect table: FIXTURE -->  the table below it: every cell of the form
#        `code` → `output` is one example; the fixture's t.js must hold exactly these codes,
#        one per line, in table order, between "function main() {" and "}", and its expected
#        output must hold exactly the lines "(L) output" in the same order.
#   <!-- file: PATH -->  the indented block below it must equal the file PATH (carriage
#        returns and the file's last line end aside).
#   <!-- refused -->  every code span of the list below it, run as the body of main() in a
#        module of its own, must end the run with an error.
# A "\|" in a table cell stands for "|". PATH and FIXTURE are relative to the repository.
set -u
readme=$1
program=$2
root=$(cd "$(dirname "$readme")" && pwd)
fail=0
failed() { echo "$1"; fail=1; }

# block_after LINE: the indented lines that follow line LINE (after blank lines), unindented.
block_after() {
  awk -v start="$1" 'NR <= start { next }
    !begun && /^$/ { next }
    /^    / { begun = 1; printf "%s", pending; pending = ""; print substr($0, 5); next }
    begun && /^$/ { pending = pending "\n"; next }
    { exit }' "$readme"
}

# table_after LINE: the table rows that follow line LINE, header and rule left out.
table_after() {
  awk -v start="$1" 'NR <= start { next } /^\|/ { rows++; if (rows > 2) print; next } rows { exit }' "$readme"
}

markers=$(grep -n '^<!-- \(dialect table\|file\): .* -->$' "$readme")
[ -n "$markers" ] || failed "no checked examples found in $readme"
while IFS= read -r marker; do
  [ -n "$marker" ] || continue
  line=${marker%%:*}
  kind=$(sed -E 's/^[0-9]+:<!-- ([a-z ]+): .*/\1/' <<< "$marker")
  target=$(sed -E 's/^[0-9]+:<!-- [a-z ]+: (.*) -->$/\1/' <<< "$marker")
  if [ "$kind" = file ]; then
    [ -f "$root/$target" ] || { failed "$target: named by README line $line, missing"; continue; }
    if ! diff <(block_after "$line") <(tr -d '\r' < "$root/$target"; [ -n "$(tail -c 1 "$root/$target")" ] && echo) > /dev/null; then
      failed "$target differs from the block after README line $line:"
      diff <(block_after "$line") <(tr -d '\r' < "$root/$target"; [ -n "$(tail -c 1 "$root/$target")" ] && echo) | head -10
    fi
    continue
  fi
  codes=() outputs=()
  while IFS= read -r row; do
    row=${row//\\|/$'\x01'}
    IFS='|' read -r -a cells <<< "$row"
    for cell in "${cells[@]:2}"; do
      if [[ $cell =~ ^\ *\`([^\`]+)\`\ →\ \`([^\`]+)\` ]]; then
        codes+=("${BASH_REMATCH[1]//$'\x01'/|}")
        outputs+=("(L) ${BASH_REMATCH[2]//$'\x01'/|}")
      fi
    done
  done < <(table_after "$line")
  module="$root/$target/t.js"
  expected="$root/$target/expected"
  if ! diff <(printf '%s\n' 'function main() {' "${codes[@]/#/  }" '}') "$module" > /dev/null; then
    failed "$target/t.js differs from the table after README line $line:"
    diff <(printf '%s\n' 'function main() {' "${codes[@]/#/  }" '}') "$module" | head -10
  fi
  if ! diff <(printf '%s\n' "${outputs[@]}") "$expected" > /dev/null; then
    failed "$target/expected differs from the outputs of the table after README line $line:"
    diff <(printf '%s\n' "${outputs[@]}") "$expected" | head -10
  fi
done <<< "$markers"

# The refused examples, each in a module of its own.
work=$(mktemp -d /tmp/scriptrun-readme.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/scriptrun"
printf 'MODULE_DIR=.\n' > "$work/QOLT.config"
refused_line=$(grep -n '^<!-- refused -->$' "$readme" | cut -d: -f1)
[ -n "$refused_line" ] || failed "no refused examples found in $readme"
count=0
while IFS= read -r code; do
  count=$((count + 1))
  printf 'function main() {\n  %s\n}\n' "$code" > "$work/r.js"
  output=$(cd "$work" && env -i PATH="$PATH" TZ=UTC ./scriptrun -e 'main()' r.js 2>&1)
  case $output in
    *"EVAL ERROR"* | *"PARSE ERROR"* | *PARSE%20ERROR* | *EVAL%20ERROR*) ;;
    *) failed "refused example ran: $code => $output" ;;
  esac
done < <(awk -v start="${refused_line:-0}" 'NR <= start { next } /^- / { print; seen = 1; next } seen { exit }' "$readme" |
         grep -o '`[^`]*`' | sed 's/^`//; s/`$//')
[ "$count" -gt 0 ] || failed "the refused list after README line $refused_line is empty"
exit $fail
