#!/usr/bin/env bash
# Installs the build into a scratch prefix and plays the installed game from outside the source
# tree: the launcher and metainfo validate, the game reads the content installed beside it, and a
# copy of the binary with no content anywhere says so and stops.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$scratch/stage" >/dev/null
id=org.vellaby.Vellaby
for f in bin/vellaby bin/vellaby-prefs share/vellaby/content/build.json \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/48x48/apps/$id.png \
         share/icons/hicolor/256x256/apps/$id.png share/man/man6/vellaby.6; do
  [ -e "$scratch/stage/$f" ] || fail "$f was not installed"
done
desktop-file-validate "$scratch/stage/share/applications/$id.desktop" || fail "the launcher does not validate"
appstreamcli validate --no-net "$scratch/stage/share/metainfo/$id.metainfo.xml" >"$scratch/as.log" 2>&1 \
  || { cat "$scratch/as.log" >&2; fail "the metainfo does not validate"; }
man -l "$scratch/stage/share/man/man6/vellaby.6" >/dev/null 2>&1 || [ ! -x "$(command -v man)" ] \
  || fail "the man page does not format"

cd "$scratch"
"$scratch/stage/bin/vellaby" --version | grep -qx "content: $scratch/stage/share/vellaby/content (installed)" \
  || fail "the installed game does not read its installed content: $("$scratch/stage/bin/vellaby" --version)"
"$scratch/stage/bin/vellaby" --headless --data-dir "$scratch/data" --frames 200 --dump-state "$scratch/s.json"
grep -q '"buildIndex": *2' "$scratch/s.json" || fail "the installed game did not reach the home screen"

mkdir -p "$scratch/lonely/bin"
cp "$build/vellaby" "$scratch/lonely/bin/vellaby"
set +e
out=$("$scratch/lonely/bin/vellaby" --headless --data-dir "$scratch/data2" --frames 5 2>&1)
rc=$?
set -e
[ $rc -eq 2 ] || fail "a binary without content exited $rc, not 2"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "more than one line: $out"
case "$out" in *"no content folder found"*"--content"*) ;; *) fail "unclear message: $out" ;; esac
[ ! -e "$scratch/data2/prefs.db" ] || fail "a run without content wrote a store"
echo "install test: passed"
