#!/usr/bin/env bash
# Builds the libraries the browser build links (SDL2 with its image, font and mixer parts,
# FreeType, Box2D, fmt, SQLite, OpenSSL's libcrypto) for WebAssembly from Debian's source
# packages, into a cache folder outside the source tree keyed by the package versions, the
# compiler's version and this script. Prints the folder (the install prefix) on its last line.
# Usage: cmake/web/deps.sh   (VELLABY_WEB_DEPS_DIR overrides ~/.cache/vellaby-web-deps)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache_root=${VELLABY_WEB_DEPS_DIR:-${HOME:-/tmp}/.cache/vellaby-web-deps}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

sources=(libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer box2d freetype fmtlib sqlite3 openssl)

newest_source() {
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -1
}
key_text=""
for p in "${sources[@]}"; do
  v=$(newest_source "$p")
  if [ -z "$v" ]; then
    echo "web deps: no source package $p (scripts/setup adds the deb-src lines)" >&2
    exit 1
  fi
  key_text+="$p=$v "
done
key_text+="emcc=$(emcc --version | head -1) script=$(sha256sum "$0" | cut -c1-16)"
key=$(printf '%s' "$key_text" | sha256sum | cut -c1-16)
prefix="$cache_root/$key"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

echo "web deps: building into $prefix ($key_text)" >&2
work="$cache_root/work-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work/src" "$prefix/lib" "$prefix/include"
(cd "$work/src" && apt-get source -qq "${sources[@]}" >/dev/null 2>&1) || {
  echo "web deps: apt-get source failed" >&2
  exit 1
}
srcdir() { find "$work/src" -maxdepth 1 -type d -name "$1-[0-9]*" | head -1; }

log="$work/log"
step() { echo "web deps: $1" >&2; }
fail() { echo "web deps: $1 failed; the tail of $log:" >&2; tail -40 "$log" >&2; exit 1; }

# Builds run side by side; each one's pid is kept, so that one failing fails the whole.
pids=()
wait_all() {
  local rc=0 p
  for p in "${pids[@]}"; do wait "$p" || rc=1; done
  pids=()
  return $rc
}
common=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
        -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
        -DCMAKE_C_FLAGS=-O2 -DCMAKE_CXX_FLAGS=-O2)
cmake_build() {  # name, source dir, options...
  local name=$1 dir=$2
  shift 2
  step "$name"
  emcmake cmake -S "$dir" -B "$work/build-$name" "${common[@]}" "$@" >>"$log" 2>&1 || fail "$name (configure)"
  cmake --build "$work/build-$name" -j "$jobs" >>"$log" 2>&1 || fail "$name (build)"
  cmake --install "$work/build-$name" >>"$log" 2>&1 || fail "$name (install)"
}

# SDL's own backends for the page: its emscripten video (WebGL) and audio (Web Audio), no threads.
cmake_build sdl2 "$(srcdir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF &
pids+=($!)
cmake_build box2d "$(srcdir box2d)" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF \
  -DBOX2D_BUILD_DOCS=OFF &
pids+=($!)
cmake_build fmt "$(srcdir fmtlib)" -DFMT_TEST=OFF -DFMT_DOC=OFF -DFMT_INSTALL=ON &
pids+=($!)
cmake_build freetype "$(srcdir freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON &
pids+=($!)
wait_all || exit 1

cmake_build sdl2-image "$(srcdir libsdl2-image)" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=ON \
  -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_AVIF=OFF \
  -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
  -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
  -DSDL2IMAGE_XV=OFF &
pids+=($!)
cmake_build sdl2-ttf "$(srcdir libsdl2-ttf)" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF \
  -DSDL2TTF_HARFBUZZ=OFF &
pids+=($!)
cmake_build sdl2-mixer "$(srcdir libsdl2-mixer)" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
  -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF \
  -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_CMD=OFF &
pids+=($!)
# SQLite from its one-file amalgamation, made on the host; no threads in the page.
(
  step sqlite
  s=$(srcdir sqlite3)
  mkdir -p "$work/build-sqlite" && cd "$work/build-sqlite"
  { "$s/configure" >/dev/null && make sqlite3.c; } >>"$log" 2>&1 || fail "sqlite (amalgamation)"
  emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 \
    -c sqlite3.c -o sqlite3.o >>"$log" 2>&1 || fail "sqlite (compile)"
  emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o
  cp sqlite3.h sqlite3ext.h "$prefix/include/"
) &
pids+=($!)
# OpenSSL's libcrypto only, plain C, no threads, without the ciphers and formats the game never
# uses (it needs AES, the SHA and MD5 digests, HMAC, PBKDF2 and the random source).
(
  step openssl
  s=$(srcdir openssl)
  cp -a "$s" "$work/build-openssl" && cd "$work/build-openssl"
  { CC=emcc AR=emar RANLIB=emranlib ./Configure linux-generic32 no-asm no-threads no-shared \
      no-dso no-engine no-tests no-ui-console no-sock no-afalgeng no-secure-memory no-legacy \
      no-cms no-ct no-ocsp no-ts no-srp no-cmp no-idea no-mdc2 no-rc2 no-rc4 no-rc5 no-seed \
      no-whirlpool no-camellia no-aria no-sm2 no-sm3 no-sm4 no-bf no-cast no-ec2m no-siphash \
      --prefix="$prefix" --libdir=lib -O2 &&
    make -j "$jobs" build_generated libcrypto.a; } >>"$log" 2>&1 || fail "openssl"
  cp libcrypto.a "$prefix/lib/" && cp -r include/openssl "$prefix/include/"
) &
pids+=($!)
wait_all || exit 1

touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
