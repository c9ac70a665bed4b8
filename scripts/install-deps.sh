#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need, and
# only those that are missing.
# Usage: scripts/install-deps.sh [package ...]
set -euo pipefail
# doxygen: the API reference (docs target); qt6-tools-dev and libqt6opengl6-dev
# (which its UiTools needs): the Qt Designer plugin and its test.
# With arguments, installs those packages instead (other scripts' needs).
packages=(cmake g++ make pkg-config qt6-base-dev libgtest-dev libbenchmark-dev fonts-dejavu-core xvfb xauth
          doxygen qt6-tools-dev libqt6opengl6-dev)
if [ $# -gt 0 ]; then packages=("$@"); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
