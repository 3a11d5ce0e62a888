#!/usr/bin/env bash
# The layer check on a copy of the tree with upward includes planted in it: an include from
# the tree root, one from a header, one written relative to the including file, one on the
# known list, and a known list entry that matches no include. Each problem must be reported
# by file and line, the known include must not be, and the check must fail.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
copy=$(mktemp -d /tmp/scriptrun-layers.XXXXXX)
trap 'rm -rf "$copy"' EXIT

for folder in platform engine builtins host debuglink programs; do
  [ -d "$root/$folder" ] && cp -R "$root/$folder" "$copy/$folder"
done

fail() { echo "FAIL: $*"; exit 1; }

# The copy as it is passes.
bash "$here/check_layers.sh" "$copy" > "$copy/clean.out" || { cat "$copy/clean.out"; fail "the unchanged tree fails"; }

plant() {  # file text: appends a line, prints its line number
  echo "$2" >> "$copy/$1"
  wc -l < "$copy/$1" | tr -d ' '
}
errors_line=$(plant engine/values/errors.cpp '#include "host/journal.h"')
cells_line=$(plant engine/values/value_cells.h '#include "engine/run/evaluator.h"')
regexp_line=$(plant builtins/regexp/regexp_compiler.cpp '#include "../../host/db/queries.h"')
plant engine/run/calls.cpp '#include "host/journal.h"' > /dev/null
{
  cat "$here/known_upward_includes.txt"
  echo "engine/run/calls.cpp host/journal.h"
  echo "engine/run/loops.cpp host/journal.h"
} > "$copy/known.txt"

LAYER_KNOWN_LIST=$copy/known.txt bash "$here/check_layers.sh" "$copy" > "$copy/planted.out"
status=$?
[ "$status" -eq 1 ] || { cat "$copy/planted.out"; fail "exit status $status, not 1"; }

expected=(
  "builtins/regexp/regexp_compiler.cpp:$regexp_line: includes \"../../host/db/queries.h\" (host is above builtins)"
  "engine/values/errors.cpp:$errors_line: includes \"host/journal.h\" (host is above engine/values)"
  "engine/values/value_cells.h:$cells_line: includes \"engine/run/evaluator.h\" (engine/run is above engine/values)"
  "known upward include no longer present, remove it from $copy/known.txt: engine/run/loops.cpp host/journal.h"
  "4 layer problem(s); layer order: platform < engine/values < engine/compile < engine/run < builtins < host < debuglink < programs"
)
printf '%s\n' "${expected[@]}" > "$copy/expected.out"
diff "$copy/expected.out" "$copy/planted.out" || fail "the report differs (expected < > reported)"
echo "ok: the planted upward includes were reported"
