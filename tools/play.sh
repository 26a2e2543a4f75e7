#!/usr/bin/env bash
# Builds the host program and runs its main job: the headless game on the bundled data.
# Extra arguments go to the host (options, or a script file; "-" reads one from standard input).
# The home folder is the program's own default (see README) unless GRIMVANE_HOME names one.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target grimvane
home=()
if [[ -n "${GRIMVANE_HOME:-}" ]]; then
    mkdir -p "$GRIMVANE_HOME"
    home=(--home "$GRIMVANE_HOME")
fi
exec build/default/grimvane --data data "${home[@]}" "$@"
