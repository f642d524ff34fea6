#!/usr/bin/env bash
# Installs the Debian packages the build needs, if any are missing, and any
# further packages named on the command line.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang clang-format lld
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libfmt-dev libhowardhinnant-date-dev tzdata
  libsimdjson-dev libssl-dev openssl libpng-dev libpixman-1-dev libicu-dev
  qt6-base-dev qt6-positioning-dev libx11-dev libxext-dev libxss-dev pkg-config dbus qt6-declarative-dev libxcb1-dev libxcb-damage0-dev
  desktop-file-utils qml6-module-qtquick
  # What the display tests start: a test that finds one missing skips, and
  # under CI a skip fails the run.
  xvfb xauth xdotool x11-utils imagemagick openbox i3-wm picom icewm fluxbox
  xfwm4 xfce4-panel xfconf xserver-xorg-core xserver-xorg-video-dummy tint2
  qml6-module-qtquick-window qml6-module-qtqml-workerscript fontconfig
  qml6-module-qtquick-layouts qml6-module-qtquick-controls qml6-module-qtquick-templates qml6-module-qtqml
  "$@"
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "These packages are missing and this user cannot install them: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
