#!/usr/bin/env bash
# Writes a source module as a compiled image (plain and compressed), then runs the same
# request against the source and against each image: the responses must be the same bytes,
# and the source's must be the expected one.
set -u
program=$1
writer=$2
fixture=$3   # a request fixture whose mods/app.js is the module and whose expected is its response

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$fixture/." "$work/"
cp "$program" "$work/scriptrun"
"$writer" "$work/mods/app.js" "$work/mods/plain.jo" || exit 1
"$writer" --compress "$work/mods/app.js" "$work/mods/packed.jo" || exit 1

export LC_ALL=C  # lengths count bytes
length_field() { local n=${#1}; printf '%s%s' "${#n}" "$n"; }
counted() { printf '%s%s' "$(length_field "$1")" "$1"; }
# P main("you"), M with the one module path, S binding name = "world".
request_for() {
  local path names
  path=$(counted "$1")
  names="$(counted name)$(counted world)"
  printf 'P%sM11%s%sS11%s%s' "$(counted 'main("you")')" "$(length_field "$path")" "$path" \
    "$(length_field "$names")" "$names"
}

run_with() {
  request_for "$1" > "$work/body.$1"
  (cd "$work" && env -i PATH="$PATH" REMOTE_ADDR=10.1.2.3 CONTENT_LENGTH=$(wc -c < "body.$1") ./scriptrun < "body.$1")
}

run_with app.js > "$work/source.out"
if ! cmp -s "$work/source.out" "$fixture/expected"; then
  echo "the source module's response is not the expected one"; exit 1
fi
fail=0
for image in plain.jo packed.jo; do
  run_with "$image" > "$work/$image.out"
  if ! cmp -s "$work/source.out" "$work/$image.out"; then
    echo "$image runs differently:"; diff <(od -c "$work/source.out") <(od -c "$work/$image.out") | head -20
    fail=1
  fi
done
exit $fail
