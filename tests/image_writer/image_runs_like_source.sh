#!/usr/bin/env bash
# Writes a source module as a compiled image (plain and compressed), then runs the same
# request against the source and against each image: the responses must be the same bytes,
# and the source's must be the expected one. Each image also runs after a source module,
# so that it is placed on later cell blocks and pages and its names are merged.
set -u
program=$1
writer=$2
fixture=$3   # a request fixture whose mods/app.js is the module and whose expected is its response

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
common="$(dirname "$fixture")/common"
[ -d "$common" ] && cp -r "$common/." "$work/"
cp -r "$fixture/." "$work/"
cp "$program" "$work/scriptrun"
"$writer" "$work/mods/app.js" "$work/mods/plain.jo" || exit 1
"$writer" --compress "$work/mods/app.js" "$work/mods/packed.jo" || exit 1
# Cells, storage and names of its own, and no output.
cat > "$work/mods/before.js" <<'JS'
var before_table = {alpha: [1, 2, "three"], beta: `text ${1 + 1}`};
function before_helper(x, y = 2) {
    for (var i = 0; i < y; i++) x = x + i;
    try { x = x + before_table.alpha[0]; } catch (e) { x = 0; }
    return x;
}
var before_value = before_helper(3);
JS

export LC_ALL=C  # lengths count bytes
length_field() { local n=${#1}; printf '%s%s' "${#n}" "$n"; }
counted() { printf '%s%s' "$(length_field "$1")" "$1"; }
# P main("you"), M with the module paths, S binding name = "world".
request_for() {
  local paths="" names path
  for path in "$@"; do paths+=$(counted "$path"); done
  names="$(counted name)$(counted world)"
  printf 'P%sM1%s%s%sS11%s%s' "$(counted 'main("you")')" "$#" "$(length_field "$paths")" "$paths" \
    "$(length_field "$names")" "$names"
}

# run_with output modules...
run_with() {
  local out=$1
  shift
  request_for "$@" > "$work/body"
  (cd "$work" && env -i PATH="$PATH" REMOTE_ADDR=10.1.2.3 CONTENT_LENGTH=$(wc -c < body) ./scriptrun < body) > "$work/$out"
}

fail=0
same() {
  if ! cmp -s "$work/$1" "$work/$2"; then
    echo "$2 differs from $1:"; diff <(od -c "$work/$1") <(od -c "$work/$2") | head -20
    fail=1
  fi
}

run_with source.out app.js
if ! cmp -s "$work/source.out" "$fixture/expected"; then
  echo "the source module's response is not the expected one"; exit 1
fi
run_with after-source.out before.js app.js
same source.out after-source.out
for image in plain.jo packed.jo; do
  run_with "$image.out" "$image"
  same source.out "$image.out"
  run_with "after-$image.out" before.js "$image"
  same after-source.out "after-$image.out"
done
exit $fail
