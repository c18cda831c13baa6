#!/usr/bin/env bash
# Builds the libraries the Windows build links (ICU, Brotli, GoogleTest) for x86_64-w64-mingw32 from Debian's
# own source packages, once, into a prefix kept in a cache folder outside the build tree; nlohmann-json and
# Asio are header-only and come from Debian's -dev packages. The prefix is named after the package versions,
# so a new Debian revision or compiler builds a new one and an unchanged machine reuses it. Safe to run twice
# and from several shells at once (the build of one key holds a lock). Prints the prefix on stdout.
# Needs a deb-src entry for bookworm main (scripts/setup.sh writes one) and dpkg-dev.
set -euo pipefail

triple=x86_64-w64-mingw32
recipe=1 # bump when this script builds differently
jobs=$(nproc)
cache_root=${CORVELA_WINDOWS_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/corvela-windows-deps}

log() { echo "windows_deps: $*" >&2; }
# Runs a step with its output in a log file of its own; shows the end of the log only when the step fails.
quiet() {
  local name=$1
  shift
  if ! "$@" >"$work/$name.log" 2>&1; then
    log "$name failed:"
    tail -n 40 "$work/$name.log" >&2
    return 1
  fi
}

installed_version() { dpkg-query -W -f='${Version}' "$1"; }
# The newest version of a source package that apt-get source would fetch.
source_version() {
  apt-cache showsrc --only-source "$1" 2>/dev/null | awk '/^Version:/ { print $2 }' | sort -V | tail -n1
}

icu_version=$(source_version icu)
brotli_version=$(source_version brotli)
if [ -z "$icu_version" ] || [ -z "$brotli_version" ]; then
  log "no source package for icu or brotli: add a deb-src entry for bookworm main (scripts/setup.sh does)"
  exit 1
fi
gtest_version=$(installed_version googletest)
gcc_version=$(installed_version g++-mingw-w64-x86-64-posix)
key="icu-${icu_version}_brotli-${brotli_version}_gtest-${gtest_version}_gcc-${gcc_version}_r${recipe}"
key=${key//[^A-Za-z0-9._+-]/_}
prefix="$cache_root/$key"

mkdir -p "$cache_root"
exec 9>"$prefix.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

log "building into $prefix (once; later runs reuse it)"
rm -rf "$prefix" "$prefix.work"
work="$prefix.work"
mkdir -p "$work" "$prefix/include" "$prefix/lib/pkgconfig"
cc=$(command -v $triple-gcc-posix)
cxx=$(command -v $triple-g++-posix)

(
  cd "$work"
  # Unpinned: apt-get source takes a pinned version as the binary package's, which may have no source here.
  quiet fetch apt-get source --download-only icu brotli
  for package in icu brotli; do
    dsc=$(ls ./"${package}"_*.dsc)
    version=$(awk '/^Version:/ { print $2 }' "$dsc")
    expected=${package}_version
    if [ "$version" != "${!expected}" ]; then
      log "apt-get source fetched $package $version, not ${!expected}"
      exit 1
    fi
    # apt-get checked the files against the signed archive index.
    quiet "unpack-$package" dpkg-source --no-check -x "$dsc" "$package"
  done
)

build_icu() {
  local src="$work/icu/source"
  local common=(--disable-tests --disable-samples --disable-extras --disable-icuio --disable-layoutex)
  # The cross build runs the data tools of a build for this machine.
  mkdir -p "$work/icu-host"
  (cd "$work/icu-host" && quiet icu-host-configure "$src/configure" "${common[@]}" &&
    quiet icu-host-make make -j"$jobs")
  mkdir -p "$work/icu-win"
  (
    cd "$work/icu-win"
    quiet icu-configure env CC="$cc" CXX="$cxx" "$src/configure" --host=$triple \
      --with-cross-build="$work/icu-host" --prefix="$prefix" --enable-static --disable-shared --disable-tools \
      --with-data-packaging=static "${common[@]}"
    quiet icu-make make -j"$jobs"
    mkdir -p "$prefix/bin" # where the Windows layout installs the data archive
    quiet icu-install make install
  )
  # make install puts the stub data library (a few hundred bytes: every look-up fails) where the real one
  # belongs; the real one stays in the build's lib folder, named without the lib prefix.
  cp "$work/icu-win/lib/sicudt.a" "$prefix/lib/libsicudt.a"
  rm -f "$prefix/bin/sicudt.a"
  local size
  size=$(stat -c %s "$prefix/lib/libsicudt.a")
  if [ "$size" -lt 1000000 ]; then
    log "ICU data library is only $size bytes: the stub, not the data"
    exit 1
  fi
  # The static libraries are named libsicu*; CMake's FindICU looks for the usual names.
  local lib
  for lib in uc in dt; do
    ln -sf "libsicu$lib.a" "$prefix/lib/libicu$lib.a"
  done
}

build_brotli() {
  quiet brotli-configure cmake -S "$work/brotli" -B "$work/brotli-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_C_COMPILER="$cc" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBROTLI_DISABLE_TESTS=ON
  quiet brotli-build cmake --build "$work/brotli-build" \
    --target brotlicommon-static brotlidec-static brotlienc-static
  local lib
  for lib in common dec enc; do
    cp "$work/brotli-build/libbrotli$lib-static.a" "$prefix/lib/libbrotli$lib.a"
  done
  cp -r "$work/brotli/c/include/brotli" "$prefix/include/"
  # Static archives: each .pc names what its library needs, so a plain --libs links.
  local version=${brotli_version%%-*}
  cat >"$prefix/lib/pkgconfig/libbrotlicommon.pc" <<EOF
prefix=$prefix
Name: libbrotlicommon
Description: Brotli common dictionary library
Version: $version
Libs: -L\${prefix}/lib -lbrotlicommon
Cflags: -I\${prefix}/include
EOF
  for lib in dec enc; do
    cat >"$prefix/lib/pkgconfig/libbrotli$lib.pc" <<EOF
prefix=$prefix
Name: libbrotli$lib
Description: Brotli ${lib}oder library
Version: $version
Requires: libbrotlicommon
Libs: -L\${prefix}/lib -lbrotli$lib
Cflags: -I\${prefix}/include
EOF
  done
}

build_gtest() {
  quiet gtest-configure cmake -S /usr/src/googletest -B "$work/gtest-build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF
  quiet gtest-build cmake --build "$work/gtest-build"
  quiet gtest-install cmake --install "$work/gtest-build"
}

header_only() {
  # Debian's headers as they are: nothing in them is built for the target.
  cp -r /usr/include/nlohmann "$prefix/include/"
  cp -r /usr/include/asio /usr/include/asio.hpp "$prefix/include/"
  mkdir -p "$prefix/share/cmake"
  # Its package config finds the headers relative to itself, so the copy points at the copied headers.
  cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
}

start=$SECONDS
build_icu &
icu_pid=$!
build_brotli
build_gtest
header_only
wait $icu_pid
rm -rf "$work"
touch "$prefix/.complete"
log "built in $((SECONDS - start)) s"
echo "$prefix"
