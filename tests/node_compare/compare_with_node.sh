#!/usr/bin/env bash
# Runs regexp_cases.js under scriptrun and under node and compares their lines: the searches
# listed there give the same results in this dialect as in JavaScript. Skips (77) without node.
# Usage: compare_with_node.sh PATH_TO_SCRIPTRUN
set -u
scriptrun=$1
here=$(cd "$(dirname "$0")" && pwd)
node=$(command -v node || true)
[ -x /usr/bin/node ] && node=/usr/bin/node
if [ -z "$node" ]; then
    echo "node is not installed: skipped"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$scriptrun" "$work/scriptrun"
echo "MODULE_DIR=." > "$work/QOLT.config"
cp "$here/regexp_cases.js" "$work/cases.js"
(cd "$work" && ./scriptrun -e 'main()' cases.js) > "$work/ours.raw" || { echo "scriptrun failed"; exit 1; }
# Console lines are (L) and the quoted text; the texts hold no quote of their own.
sed 's/^(L) "//; s/"$//' "$work/ours.raw" > "$work/ours"
{ cat "$here/regexp_cases.js"; echo "main();"; } > "$work/node_cases.js"
"$node" "$work/node_cases.js" > "$work/theirs" || { echo "node failed"; exit 1; }
if ! diff "$work/ours" "$work/theirs"; then
    echo "scriptrun and node differ (< scriptrun, > node)"
    exit 1
fi
echo "$(wc -l < "$work/ours") lines agree"
