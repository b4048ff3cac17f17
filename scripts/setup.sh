#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing, without asking.
# With --fuzz, also what scripts/fuzz.sh needs: clang 19 with its libFuzzer and sanitizer
# runtimes (Debian 12's default clang, 14, cannot compile the engine's double template
# arguments).
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libbenchmark-dev
  libicu-dev zlib1g-dev rapidjson-dev
  qt6-base-dev qt6-svg-dev qt6-image-formats-plugins fonts-crosextra-carlito
  xvfb xauth
  poppler-utils
  libc-l10n
  clang-format
)
# libc-l10n holds the system's own translations of its error texts: with it the tests can show
# that the program gives those texts in English whatever the user's language.
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang-19 libclang-rt-19-dev python3)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q </dev/null
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
fi
