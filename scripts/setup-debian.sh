#!/usr/bin/env bash
# Installs what building and testing wevelconf needs on Debian 12.
set -euo pipefail
packages=(
  cmake g++ make pkg-config
  ccache                                      # the README's build of the program reuses the test build's objects
  qt6-base-dev qt6-base-dev-tools libgl-dev   # Qt 6 Widgets, moc, uic, rcc
  qt6-base-private-dev                        # accessibility events to the platform bridge
  libncurses-dev                              # the terminal face (ncursesw)
  qt6-tools-dev qt6-l10n-tools python3        # translations: Qt's CMake for them, lupdate, lrelease
  qt6-translations-l10n                       # Qt's own texts (standard buttons) in the user's language
  libgtest-dev libgmock-dev                   # tests
  openssl                                     # tests: a certificate for the TLS listener of the connection test
  clang libclang-rt-14-dev                    # fuzzers (libFuzzer, sanitizers)
  desktop-file-utils appstream man-db         # checks of the installed desktop entry, metainfo, man page
  dpkg-dev file lintian                       # the Debian package: dependencies, checks
  fonts-dejavu-core                           # text in the screenshot made offscreen
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
