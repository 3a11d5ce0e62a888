#!/usr/bin/env bash
# Runs one end-to-end fixture through the real program and compares its standard output
# (and, where the fixture has one, its journal) with the expected bytes.
#
# A fixture folder holds:
#   expected          the exact standard output
#   args              optional: the command-line arguments, one per line (an empty file: none);
#                     without it the run gets "-e", "main()", "t.js"
#   stdin             optional: the bytes on standard input
#   env               optional: environment lines NAME=VALUE for the run
#   program           optional: "scriptrun-debug" to run that program instead of scriptrun
#   expected_journal  optional: the exact log file, with its time stamps written as STAMP
#   journal_name      optional: the log file's name (default: the one *.log file written)
#   expected_status   optional: the exit code (default 0)
#   expected_stderr   optional: the exact standard error; without it the run must write none
#                     (a sanitizer report or a stray diagnostic fails the fixture)
#   QOLT.config       optional: the configuration; without it the run gets "MODULE_DIR=."
#   no_configuration  optional: the run has no configuration file at all
#   skip_in_small_build  optional: why the fixture's output depends on a size that the
#                     small-buffers test build shrinks (tests/CMakeLists.txt skips it there)
# In expected and expected_stderr, @WORKDIR@ stands for the folder the program runs in (always 25 bytes long, so
# that the length fields of records naming it stay fixed).
# Every other file (modules, configuration) is copied beside the program, which runs there,
# over the files of the area's "common" folder when it has one (shared modules, configuration,
# arguments); the defaults above apply when neither has the file.
set -u
fixture=$1
plain=$2
debug=$3

program=$plain
[ -f "$fixture/program" ] && [ "$(cat "$fixture/program")" = scriptrun-debug ] && program=$debug

work=$(mktemp -d /tmp/scriptrun-e2e.XXXXXX)
trap 'rm -rf "$work"' EXIT
common="$(dirname "$fixture")/common"
[ -d "$common" ] && cp -r "$common/." "$work/"
cp -r "$fixture/." "$work/"
cp "$program" "$work/"
[ -f "$work/QOLT.config" ] || [ -f "$work/no_configuration" ] || printf 'MODULE_DIR=.\n' > "$work/QOLT.config"
[ -f "$work/args" ] || printf '%s\n' -e 'main()' t.js > "$work/args"
name=$(basename "$program")

args=()
[ -f "$work/args" ] && mapfile -t args < "$work/args"
envs=()
[ -f "$work/env" ] && mapfile -t envs < "$work/env"
input=/dev/null
[ -f "$work/stdin" ] && input="$work/stdin"

# show_difference expected actual: the unified line diff, then the bytes of each differing
# line that holds a control character other than tab, which a terminal would not show.
show_difference() {
  diff -a -u --label expected --label actual "$1" "$2" | head -60
  diff -a --unchanged-line-format= --old-line-format="expected %dn"$'\n' --new-line-format="actual %dn"$'\n' "$1" "$2" |
    head -10 | while read -r side n; do
      local file=$1
      [ "$side" = actual ] && file=$2
      if sed -n "${n}p" "$file" | LC_ALL=C grep -qaP '[\x00-\x08\x0b-\x1f\x7f]'; then
        echo "bytes of $side line $n:"
        sed -n "${n}p" "$file" | od -c | head -20
      fi
    done
}

cd "$work"
env -i PATH="$PATH" TZ="${TZ:-UTC}" ${envs[@]+"${envs[@]}"} "./$name" ${args[@]+"${args[@]}"} < "$input" > actual.out 2> actual.err
status=$?

fail=0
want_status=0
[ -f expected_status ] && want_status=$(cat expected_status)
if [ "$status" != "$want_status" ]; then
  echo "exit code $status, expected $want_status"
  fail=1
fi
sed "s#@WORKDIR@#$work#g" expected > expected.resolved
if ! cmp -s expected.resolved actual.out; then
  echo "standard output differs from the expected bytes:"
  show_difference expected.resolved actual.out
  fail=1
fi
if [ -f expected_journal ]; then
  log=$(ls *.log 2>/dev/null | head -1)
  [ -f journal_name ] && log=$(cat journal_name)
  [ -f "$log" ] || log=
  if [ -z "$log" ]; then
    echo "no journal file was written"
    fail=1
  else
    sed -E 's#[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}#STAMP#g' "$log" > actual.journal
    if ! cmp -s expected_journal actual.journal; then
      echo "journal differs:"
      show_difference expected_journal actual.journal
      fail=1
    fi
  fi
fi
if [ -f expected_stderr ]; then
  sed "s#@WORKDIR@#$work#g" expected_stderr > expected_stderr.resolved
else
  : > expected_stderr.resolved
fi
if ! cmp -s expected_stderr.resolved actual.err; then
  echo "standard error differs from the expected bytes:"
  show_difference expected_stderr.resolved actual.err
  fail=1
fi
exit $fail
