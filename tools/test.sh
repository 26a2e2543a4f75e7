#!/usr/bin/env bash
# Builds and runs every test, under each preset named (default: "default" and "asan").
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
presets=("$@")
[ ${#presets[@]} -eq 0 ] && presets=(default asan)
jobs=$(tools/jobs.sh)
for p in "${presets[@]}"; do
  echo "== preset $p"
  cmake --preset "$p" >/dev/null
  cmake --build --preset "$p" -j "$jobs"
  ctest --preset "$p" -j "$jobs"
done
