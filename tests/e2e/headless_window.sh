#!/usr/bin/env bash
# Runs the program in headless-check mode under a virtual display and checks what it prints:
# the header, the page's readiness, the window never shown, the summary, exit status 0.
set -u
program=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache
out=$home/out.txt

ARKVEL_HEADLESS_CHECK=1 timeout 120 "$(dirname "$0")/with_display.sh" "$program" >"$out" 2>"$home/err.txt"
status=$?
cat "$out"
fail() { echo "FAIL: $*"; echo "--- stderr"; tail -20 "$home/err.txt"; exit 1; }

[ "$status" -eq 0 ] || fail "exit status $status, expected 0"
head -1 "$out" | grep -Eq '^Tesmara 2\.4\.2 — проверка без окна \(pid [0-9]+\)$' || fail "header line"
grep -Eq '^\[ок\]   интерфейс отрисован через [0-9]+,[0-9] с после запуска$' "$out" || fail "readiness line"
grep -qx '\[ок\]   окно так и не показано' "$out" || fail "window line"
[ "$(tail -1 "$out")" = "итог: всё в порядке" ] || fail "summary line"
if grep -q '^\[сбой\]' "$out"; then fail "a failure line"; fi

echo "ok"
