#!/usr/bin/env bash
# The README's set-up example: the bundled request and the console run of its module give
# the bytes the README shows, from a directory other than the repository's.
# usage: bundled_example.sh scriptrun repository-root
set -u
program=$1
root=$(realpath "$2")
work=$(mktemp -d /tmp/scriptrun-example.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/elsewhere"
cp "$program" "$work/bin/scriptrun"
sed "s#^MODULE_DIR=.*#MODULE_DIR=\"$root/examples\"#" "$root/examples/QOLT.config" > "$work/bin/QOLT.config"
fail=0
cd "$work/elsewhere"
printf 'Content-type: text/plane;charset=UTF-8\r\n\r\ns17messageC14hello,%%20worldA1215sizesO5O5C11101110' > want
CONTENT_LENGTH=$(wc -c < "$root/examples/hello.request") "$work/bin/scriptrun" < "$root/examples/hello.request" > got
if ! cmp -s want got; then
  echo "the bundled request's response differs:"; diff <(od -c want) <(od -c got); fail=1
fi
printf '(L) "hi, console"\n' > want
"$work/bin/scriptrun" -e 'main("hi", "console")' hello.js > got
if ! cmp -s want got; then
  echo "the console run differs:"; diff <(od -c want) <(od -c got); fail=1
fi
exit $fail
