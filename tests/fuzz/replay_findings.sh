#!/usr/bin/env bash
# Replays every saved fuzz finding through the real program, the way the targets ran it, and
# fails on a crash, a signal or anything on standard error (a sanitizer report).
#   module_run/*  first line the entry call, the rest the module t.js, in console mode
#   image_run/*   first line the entry call, the rest the compiled image t.jo, in console mode
#   request_run/* a CGI request body over the request fixtures' shared modules
# usage: replay_findings.sh scriptrun tests-folder
set -u
program=$(realpath "$1")
tests=$(realpath "$2")
findings="$tests/fuzz/findings"
fail=0
count=0

replay() {
    local kind=$1 finding=$2 work status
    work=$(mktemp -d /tmp/scriptrun-replay.XXXXXX)
    cp "$program" "$work/"
    case $kind in
    module_run|image_run)
        local module=t.js entry
        [ "$kind" = image_run ] && module=t.jo
        mkdir "$work/mods"
        printf 'MODULE_DIR=mods\n' > "$work/QOLT.config"
        if [ -n "$(tr -dc '\n' < "$finding" | head -c 1)" ]; then
            entry=$(head -n 1 "$finding")
            tail -n +2 "$finding" > "$work/mods/$module"
        else
            entry='main()'
            cp "$finding" "$work/mods/$module"
        fi
        (cd "$work" && timeout 60 env -i PATH="$PATH" TZ=UTC ./"$(basename "$program")" -e "$entry" "$module" \
            > out 2> err < /dev/null)
        status=$?
        ;;
    request_run)
        cp -r "$tests/e2e/request/common/." "$work/"
        cp "$tests"/e2e/token/common/mods/*.js "$work/mods/" 2>/dev/null
        (cd "$work" && timeout 60 env -i PATH="$PATH" TZ=UTC REQUEST_METHOD=POST GATEWAY_INTERFACE=CGI/1.1 \
            CONTENT_LENGTH="$(wc -c < "$finding")" ./"$(basename "$program")" < "$finding" > out 2> err)
        status=$?
        ;;
    esac
    if [ "$status" -ge 124 ] || [ -s "$work/err" ]; then
        echo "FAIL $kind/$(basename "$finding"): exit $status"
        head -20 "$work/err"
        fail=1
    fi
    count=$((count + 1))
    rm -rf "$work"
}

for kind in module_run image_run request_run; do
    for finding in "$findings/$kind"/*; do
        [ -f "$finding" ] && replay "$kind" "$finding"
    done
done
echo "$count findings replayed"
exit $fail
