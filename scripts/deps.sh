#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only those missing);
# "deps.sh release" leaves out the test and fuzzing build's compiler (scripts/start.sh).
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-serialport-dev qt6-multimedia-dev libgl-dev
  libeigen3-dev libhdf5-dev libzip-dev libxlsxwriter-dev
  libgtest-dev libgmock-dev libbenchmark-dev libopenblas-dev
  python3 python3-numpy python3-scipy python3-pymodbus python3-serial python3-serial-asyncio socat mbpoll libhidapi-hidraw0
  breeze-icon-theme fonts-dejavu-core
  ghostscript poppler-utils emf2svg libwmf-bin xvfb xclip
)
# node and npm run the third-party readers the export tests compare with; a machine that
# has them (from any source) keeps its own.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
if [ "${1:-}" != release ]; then
  # The test and fuzzing build's compiler. Debian 12's default clang (14) lacks
  # __builtin_source_location, which GCC's <source_location> needs. llvm-16 brings the
  # symbolizer that turns crash reports into readable stacks.
  packages+=(clang-16 libclang-rt-16-dev llvm-16)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 update -qq
  $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi
