#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Glyphex need
# (gcc compiles the generated C arrays in a test; ImageMagick reads back the
# XBM pictures in one; avr-gcc, the Arduino core and simavr build the player
# sketch and run it on an emulated ATmega328P with an emulated SSD1306; the
# font draws the window's Chinese texts; Qt's tools build the window's English
# translation, and qtbase's translations make Qt's own file choosers and
# buttons Chinese in the Chinese window; Xvfb runs the window for its
# screenshots).
# Safe to run again: apt-get skips what is already installed.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    libopencv-dev
    qt6-base-dev qt6-base-dev-tools
    qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n
    libgtest-dev libgmock-dev libbenchmark-dev
    libcli11-dev
    imagemagick
    libavutil-dev libavformat-dev libavcodec-dev libswscale-dev
    gcc
    fonts-wqy-microhei
    desktop-file-utils
    xvfb xauth
    gcc-avr avr-libc arduino-core-avr
    simavr libsimavr-dev libsimavrparts1 libelf-dev
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${packages[@]}"
