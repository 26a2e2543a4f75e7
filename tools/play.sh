#!/usr/bin/env bash
# Builds the host program and runs its main job: the headless game on the bundled data.
# Extra arguments go to the host (options, or a script file; "-" reads one from standard input).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target grimvane
home="${GRIMVANE_HOME:-$PWD/build/home}"
mkdir -p "$home"
exec build/default/grimvane --data data --home "$home" "$@"
