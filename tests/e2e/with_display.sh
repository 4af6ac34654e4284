#!/usr/bin/env bash
# Runs a command under a virtual X display with a private session bus. The bus is started
# apart, so services it starts on demand cannot write into the command's own output.
# Usage: with_display.sh [--screen WxHxD] command args...
set -u
screen=1920x1200x24
if [ "${1:-}" = "--screen" ]; then screen=$2; shift 2; fi
exec xvfb-run -a -s "-screen 0 $screen" bash -c '
  eval "$(dbus-launch --sh-syntax)" >/dev/null
  trap "kill \$DBUS_SESSION_BUS_PID 2>/dev/null" EXIT
  "$@"
' _ "$@"
