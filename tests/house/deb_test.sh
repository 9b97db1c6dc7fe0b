#!/usr/bin/env bash
# Builds the Debian package, checks its control fields and file list, unpacks it into a scratch
# root and runs the packaged game headless from there.
# Usage: deb_test.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "deb test: $*" >&2; exit 1; }

(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1) \
  || { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$scratch"/out/vellaby_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no package was written"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libsdl2-image libsdl2-mixer libsdl2-ttf libbox2d libsqlite3 libssl; do
  case "$depends" in *"$lib"*) ;; *) fail "Depends lacks $lib: $depends" ;; esac
done
case "$depends" in *fonts-*) ;; *) fail "Depends lacks a font: $depends" ;; esac
# The fonts for the scripts the tables are written in.
for font in fonts-dejavu-core fonts-noto-cjk; do
  case "$depends" in *"$font"*) ;; *) fail "Depends lacks $font: $depends" ;; esac
done
recommends=$(dpkg-deb -f "$deb" Recommends)
case "$recommends" in *xfonts-base*) ;; *) fail "Recommends lacks xfonts-base: $recommends" ;; esac
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section is not games"
files=$(dpkg-deb -c "$deb")
for f in ./usr/bin/vellaby ./usr/share/vellaby/content/build.json \
         ./usr/share/applications/org.vellaby.Vellaby.desktop; do
  case "$files" in *" $f"*) ;; *) fail "the package lacks $f" ;; esac
done

dpkg-deb -x "$deb" "$scratch/root"
cd "$scratch"
"$scratch/root/usr/bin/vellaby" --headless --data-dir "$scratch/data" --frames 200 --dump-state "$scratch/s.json"
grep -q '"buildIndex": *2' "$scratch/s.json" || fail "the packaged game did not reach the home screen"
echo "deb test: passed"
