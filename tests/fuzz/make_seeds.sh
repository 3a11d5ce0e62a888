#!/bin/bash
# Writes the seed corpora of the whole-program fuzz targets from the e2e fixtures:
#   seeds/module_run/   entry call line + module text of every console-mode fixture
#   seeds/request_run/  the request bodies of the fixtures, and one body per console-mode
#                       fixture naming its module, copied into request_modules/
#   seeds/image_run/    entry call line + the compiled image (plain and compressed) of every
#                       console-mode fixture's module that compiles
# usage: make_seeds.sh out_dir   (SCRIPTRUN_IMAGE_WRITER: the write_module_image to use)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$1
e2e="$root/tests/e2e"
writer=${SCRIPTRUN_IMAGE_WRITER:-$root/build/release/tests/write_module_image}
export LC_ALL=C  # lengths count bytes
rm -rf "$out/seeds" "$out/request_modules"
mkdir -p "$out/seeds/module_run" "$out/seeds/request_run" "$out/seeds/image_run" "$out/request_modules"

counted() { local n=${#1} m; m=${#n}; printf '%s%s%s' "$m" "$n" "$1"; }
number() { local n=${#1}; printf '%s%s' "$n" "$1"; }

# The modules shared by the request fixtures, under the names their bodies use.
for common in "$e2e"/request/common/mods "$e2e"/token/common/mods; do
    cp "$common"/*.js "$out/request_modules/"
done
for body in "$e2e"/*/*/stdin; do
    fixture=$(dirname "$body")
    cp "$body" "$out/seeds/request_run/$(basename "$(dirname "$fixture")")-$(basename "$fixture")"
done

images=0
while IFS= read -r args; do
    fixture=$(dirname "$args")
    mapfile -t lines < "$args"
    [ "${lines[0]:-}" = "-e" ] && [ ${#lines[@]} -ge 3 ] || continue
    entry=${lines[1]}
    name=$(echo "${fixture#$e2e/}" | tr / -)
    module=""
    for path in "${lines[@]:2}"; do
        file="$fixture/$path"
        [ -f "$file" ] || file="$(dirname "$fixture")/common/$path"
        [ -f "$file" ] && module+=$(cat "$file")$'\n'
    done
    printf '%s\n%s' "$entry" "$module" > "$out/seeds/module_run/$name"
    printf '%s' "$module" > "$out/request_modules/$name.js"
    paths=$(counted "$name.js")
    printf 'P%sM%s%s%s' "$(counted "$entry")" "$(number 1)" "$(number ${#paths})" "$paths" \
        > "$out/seeds/request_run/$name"
    if [ -x "$writer" ]; then
        for mode in plain compressed; do
            flag=(); [ $mode = compressed ] && flag=(--compress)
            if "$writer" "${flag[@]}" "$out/request_modules/$name.js" "$out/image.tmp" > /dev/null 2>&1; then
                { printf '%s\n' "$entry"; cat "$out/image.tmp"; } > "$out/seeds/image_run/$name-$mode"
                images=$((images + 1))
            fi
        done
    fi
done < <(find "$e2e" -name args | sort) 2> /dev/null  # modules that do not compile end the writer
rm -f "$out/image.tmp"

# A dictionary for module_run: the words of the method and keyword tables, and operators.
{
    grep -ohE '^\s*"[A-Za-z_][A-Za-z0-9_]* *"\s*(//|;)' "$root"/builtins/*.cpp "$root"/builtins/regexp/*.cpp \
        "$root"/engine/*.cpp | grep -oE '"[A-Za-z_0-9]+' | tr -d '"' | sort -u | sed 's/.*/"&"/'
    for word in '=>' '===' '!==' '>>>' '**' '...' '?.' '??' '${' '/g' '/y' 'try {' 'catch (e)' 'finally' \
                'new ' 'typeof ' 'sendToFront(' 'console.log(' 'Math.' 'Object.' 'Number.' 'Date.' 'String.'; do
        printf '"%s"\n' "$word"
    done
} > "$out/module_run.dict"
[ -x "$writer" ] || echo "make_seeds: no image writer at $writer; seeds/image_run is empty" >&2
echo "seeds: $(ls "$out/seeds/module_run" | wc -l) module_run, $(ls "$out/seeds/request_run" | wc -l) request_run, $images image_run"
