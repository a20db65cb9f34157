#!/usr/bin/env bash
# The one list of Debian packages the project needs to build, test and run.
# Idempotent: installs only what is missing.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build pkgconf git
  # a compiler cache a developer may put in front of the compilers
  # (CMAKE_CXX_COMPILER_LAUNCHER=ccache); the scripts here do not use it
  ccache
  # the formatter the tree's .clang-format is written for
  clang-format
  # libraries
  juce-modules-source nlohmann-json3-dev zlib1g-dev libfftw3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # what JUCE's GUI, audio and plug-in modules link against on Linux
  libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
  libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev
  libxrandr-dev libxrender-dev libgl-dev libpng-dev libjpeg-dev lv2-dev
  # real hosts and test tools
  xvfb xauth imagemagick jalv jackd2 lilv-utils liblilv-dev libsndfile1-dev libxtst-dev
  # sord_validate, which checks the bundle's Turtle against the LV2 vocabularies
  sordi
  binutils qemu-user
  # full DAWs: Ardour's headless Lua session tool (ardour7-lua) in tests, its GUI and
  # Qtractor's in the checks by hand that the plug-in behaves in real hosts
  ardour qtractor
  # sanitizers, the real-time sanitizer runtime, fuzzing
  clang-19 libclang-rt-19-dev
  # the editor's 2D layer (Cairo, HarfBuzz, FriBidi; FreeType and fontconfig above),
  # OpenGL through Mesa, and driving real windows in tests
  libcairo2-dev libharfbuzz-dev libfribidi-dev libgl1-mesa-dri xdotool x11-utils
  # a test's thread speaks XCB on the editor's X connection, as Mesa's GLX does
  libx11-xcb-dev
  # fonts: free faces with embedding licences, and fallbacks for Arabic, Hebrew,
  # Chinese and Japanese (Droid Sans Fallback) and Korean (Nanum)
  fonts-inter-variable fonts-dejavu-core fonts-dejavu-extra fonts-droid-fallback fonts-nanum
  # colour emoji in preset names (drawn from its bitmaps when installed)
  fonts-noto-color-emoji
  python3-fonttools
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
# jackd2 asks about real-time priority; answer once, without a terminal.
echo "jackd2 jackd/tweak_rt_limits boolean false" | "${sudo_cmd[@]}" debconf-set-selections
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
