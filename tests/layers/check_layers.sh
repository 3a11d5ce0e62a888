#!/usr/bin/env bash
# Checks that no source file includes a header of a higher layer. Layers, lowest first:
#   platform < engine/values < engine/compile < engine/run < builtins < host < debuglink < programs
# A sub-folder belongs to its parent's layer (builtins/regexp is builtins, host/db is host).
# Quoted includes are read from the tree root, as the build's include path is, or else beside
# the including file; an include that names no layer folder (a system or test header) is not
# checked, and files outside the layer folders (tests/, bench/) may include any layer.
#
# usage: check_layers.sh [TREE_ROOT]   (default: the tree this script sits in)
# LAYER_KNOWN_LIST names another known list (default: known_upward_includes.txt beside it).
# Prints "file:line: includes "header" (layer A is above layer B)" for each upward include
# and exits 1 when there is any; 0 when there is none.
set -u
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}

layers=(platform engine/values engine/compile engine/run builtins host debuglink programs)

# Upward includes that another change removes: "file header" lines of the known list (see the
# list's head), read before the check moves into the tree.
known_list=${LAYER_KNOWN_LIST:-$(dirname "$(realpath "$0")")/known_upward_includes.txt}
known=()
while IFS= read -r entry; do
  [[ -z $entry || $entry == '#'* ]] || known+=("$entry")
done < "$known_list"
cd "$root" || exit 2

# Sets layer to the index of the layer a tree-relative path lies in (the longest matching
# folder), or -1.
layer_of() {
  local path=$1 length=0 i folder
  layer=-1
  for i in "${!layers[@]}"; do
    folder=${layers[$i]}
    if [[ $path == "$folder" || $path == "$folder"/* ]] && ((${#folder} > length)); then
      layer=$i
      length=${#folder}
    fi
  done
}

is_known() {
  local entry
  for entry in "${known[@]}"; do
    [[ $entry == "$1 $2" ]] && return 0
  done
  return 1
}

failures=0
declare -A seen_known=()
folders=()
for folder in "${layers[@]}"; do
  [ -d "$folder" ] && folders+=("$folder")
done
files=$(find "${folders[@]}" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.def' -o -name '*.inc' \) | sort)
while IFS=: read -r file number header; do
  layer_of "$file"
  own=$layer
  layer_of "$header"
  target=$layer
  if ((target < 0)); then
    layer_of "$(realpath -m --relative-to=. "$(dirname "$file")/$header")"
    target=$layer
  fi
  ((target > own)) || continue
  if is_known "$file" "$header"; then
    seen_known["$file $header"]=1
    continue
  fi
  echo "$file:$number: includes \"$header\" (${layers[$target]} is above ${layers[$own]})"
  failures=$((failures + 1))
done < <([ -n "$files" ] && echo "$files" | xargs grep -H -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
         sed 's/^\([^:]*\):\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2:\3/')

for entry in "${known[@]}"; do
  if [ -z "${seen_known[$entry]+set}" ]; then
    echo "known upward include no longer present, remove it from $known_list: $entry"
    failures=$((failures + 1))
  fi
done

if ((failures > 0)); then
  order=$(printf ' < %s' "${layers[@]}")
  echo "$failures layer problem(s); layer order: ${order:3}"
  exit 1
fi
exit 0
