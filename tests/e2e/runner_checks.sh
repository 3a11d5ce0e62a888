#!/usr/bin/env bash
# Checks run_fixture.sh with stand-in programs: a run that writes to standard error fails
# unless the fixture's expected_stderr holds exactly those bytes; a fixture without args or
# QOLT.config gets the default ones, an empty args file gives no arguments and
# no_configuration no configuration; a failing fixture's report is the line diff, then the
# bytes of the differing lines that hold control characters.
set -u
runner="$(dirname "$0")/run_fixture.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/echoing" <<'SH'
#!/bin/sh
printf '[%s]' "$@"
printf '\n'
if [ -f QOLT.config ]; then cat QOLT.config; else echo 'no QOLT.config'; fi
SH
cat > "$work/quiet" <<'SH'
#!/bin/sh
printf 'out'
SH
cat > "$work/noisy" <<'SH'
#!/bin/sh
printf 'out'
printf 'SUMMARY: AddressSanitizer: heap-buffer-overflow\n' >&2
SH
chmod +x "$work/echoing" "$work/quiet" "$work/noisy"
mkdir "$work/fixture"
printf 'out' > "$work/fixture/expected"

fail=0
# expect name want_status program: runs the fixture and compares the runner's exit code.
expect() {
  bash "$runner" "$work/fixture" "$3" "$3" > "$work/report" 2>&1
  local status=$?
  if [ "$status" != "$2" ]; then
    echo "$1: runner exit code $status, expected $2"; cat "$work/report"; fail=1
  fi
}
expect "no standard error" 0 "$work/quiet"
expect "unexpected standard error" 1 "$work/noisy"
printf 'SUMMARY: AddressSanitizer: heap-buffer-overflow\n' > "$work/fixture/expected_stderr"
expect "the expected standard error" 0 "$work/noisy"
expect "expected standard error missing" 1 "$work/quiet"
printf 'another diagnostic\n' > "$work/fixture/expected_stderr"
expect "other standard error" 1 "$work/noisy"

rm -r "$work/fixture" && mkdir "$work/fixture"
printf '[-e][main()][t.js]\nMODULE_DIR=.\n' > "$work/fixture/expected"
expect "default arguments and configuration" 0 "$work/echoing"
: > "$work/fixture/args"
touch "$work/fixture/no_configuration"
printf '[]\nno QOLT.config\n' > "$work/fixture/expected"
expect "an empty args file and no_configuration" 0 "$work/echoing"

printf 'one\nthree\n' > "$work/fixture/args"
printf '[one][two]\nno QOLT.config\n' > "$work/fixture/expected"
expect "output that differs" 1 "$work/echoing"
want=$(printf '%s\n' 'standard output differs from the expected bytes:' '--- expected' '+++ actual' \
  '@@ -1,2 +1,2 @@' '-[one][two]' '+[one][three]' ' no QOLT.config')
if [ "$(cat "$work/report")" != "$want" ]; then
  echo "the report of printable lines is not the bare line diff:"; cat "$work/report"; fail=1
fi
printf 'one\r\n' > "$work/fixture/args"
expect "a line with a control character" 1 "$work/echoing"
if ! grep -q '^bytes of actual line 1:$' "$work/report" || ! grep -q '\\r' "$work/report" ||
   grep -q '^bytes of expected' "$work/report"; then
  echo "the report does not show the bytes of the differing actual line alone:"; cat "$work/report"; fail=1
fi
exit $fail
