#!/usr/bin/env bash
# Installs, from Debian 12's own archive, every package Gearframe needs to build, run and test.
# Idempotent and quiet when everything is already present.
set -euo pipefail

PACKAGES=(
  # toolchain
  g++ cmake make pkg-config ninja-build clang
  # Qt 6.4: window, QML interface, sound, SVG logos, keyring
  qt6-base-dev qt6-declarative-dev qt6-multimedia-dev qt6-svg-dev qtkeychain-qt6-dev
  qt6-qpa-plugins libgl-dev libxkbcommon-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-dialogs
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-templates
  qml6-module-qtquick-shapes qml6-module-qtqml qml6-module-qtqml-models
  qml6-module-qtqml-workerscript qml6-module-qttest qml6-module-qtmultimedia
  qml6-module-qt-labs-platform qml6-module-qt-labs-folderlistmodel
  # media: FFmpeg libraries, fast colour conversion; the ffmpeg/ffprobe programs make test clips
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev libyuv-dev ffmpeg
  # ride files
  libpugixml-dev
  # fonts compiled into the executable, colour emoji
  fonts-inter fonts-noto-color-emoji
  # headless UI tests, keyring and sound tests, benchmarks
  xvfb xauth dbus gnome-keyring pulseaudio libbenchmark-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing ${#missing[@]} missing package(s): ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
