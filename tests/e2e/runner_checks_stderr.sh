#!/usr/bin/env bash
# Checks run_fixture.sh's standard-error rule with stand-in programs: a run that writes to
# standard error fails unless the fixture's expected_stderr holds exactly those bytes.
set -u
runner="$(dirname "$0")/run_fixture.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/quiet" <<'SH'
#!/bin/sh
printf 'out'
SH
cat > "$work/noisy" <<'SH'
#!/bin/sh
printf 'out'
printf 'SUMMARY: AddressSanitizer: heap-buffer-overflow\n' >&2
SH
chmod +x "$work/quiet" "$work/noisy"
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
exit $fail
