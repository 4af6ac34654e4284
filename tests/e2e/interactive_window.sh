#!/usr/bin/env bash
# Starts the program normally under a virtual display: a window titled "Tesmara" must appear
# within 6 seconds and be at least 1180 × 760.
set -u
program=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache
export ARKVEL_HEADLESS_CHECK=0

"$(dirname "$0")/with_display.sh" bash -c '
  "$1" >/dev/null 2>&1 &
  pid=$!
  geometry=""
  for _ in $(seq 60); do
    if info=$(xwininfo -name Tesmara 2>/dev/null); then
      if echo "$info" | grep -q "Map State: IsViewable"; then
        geometry=$(echo "$info" | awk "/Width:/{w=\$2} /Height:/{h=\$2} END{print w, h}")
        break
      fi
    fi
    sleep 0.1
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  if [ -z "$geometry" ]; then echo "FAIL: no window titled Tesmara within 6 s"; exit 1; fi
  read -r w h <<<"$geometry"
  echo "window ${w}x${h}"
  if [ "$w" -lt 1180 ] || [ "$h" -lt 760 ]; then echo "FAIL: window smaller than 1180x760"; exit 1; fi
  echo ok
' _ "$program" 2>/dev/null
