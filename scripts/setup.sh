#!/usr/bin/env bash
# Installs everything the build, the program and the tests need on Debian 12.
# Safe to run again; works as root (CI) and for a normal user through sudo.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config git openssl
  qt6-base-dev qt6-webengine-dev qt6-webchannel-dev libqt6webenginecore6-bin libgl-dev libxcb1-dev
  nlohmann-json3-dev libasio-dev libicu-dev libbrotli-dev brotli libcups2-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  cups cups-client cups-bsd
  iproute2 util-linux
  xvfb xauth x11-utils xdotool trayer dbus-x11 fonts-dejavu-core openbox wmctrl
  chromium
  clang-19 libclang-rt-19-dev clang-format-19 clang-tidy-19
  g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64 dpkg-dev file desktop-file-utils
)

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node.js and npm: keep whatever the machine already has, else take Debian's.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi

# The Windows build cross-compiles ICU and Brotli from Debian's own source packages: they need a deb-src
# entry beside the machine's bookworm entry (same mirror and suites).
if ! apt-cache showsrc --only-source icu 2>/dev/null | grep -q '^Version:'; then
  deb_src=/etc/apt/sources.list.d/corvela-deb-src.sources
  uris=$(awk '/^URIs:/ { u = $2 } /^Suites:/ && $2 == "bookworm" { print u; exit }' \
    /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
  echo "setup: adding $deb_src (Debian source packages for the Windows build)"
  printf 'Types: deb-src\nURIs: %s\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: %s\n' \
    "${uris:-http://deb.debian.org/debian}" /usr/share/keyrings/debian-archive-keyring.gpg |
    "${sudo[@]}" tee "$deb_src" >/dev/null
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
fi
# Built once into a cache outside the build tree; later runs only name it.
scripts/windows_deps.sh >/dev/null

# playwright-core needs Node.js 20 or later.
node_major=$(node -p 'process.versions.node.split(".")[0]')
if [ "$node_major" -lt 20 ]; then
  echo "setup: Node.js $(node --version) is too old for the browser tests; install Node.js 20 or later" >&2
  exit 1
fi

# The test tools from npm (exact versions from package-lock.json); no browser is downloaded.
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
