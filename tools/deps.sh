#!/usr/bin/env bash
# Installs the Debian packages that the build needs, when any is missing.
set -euo pipefail
# libclang-rt-dev brings the fuzzer and sanitizer runtimes of Debian's clang, which clang itself only
# recommends.
pkgs=(cmake ninja-build ccache g++ clang clang-format libclang-rt-dev libgtest-dev libgmock-dev libbenchmark-dev libpng-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi
