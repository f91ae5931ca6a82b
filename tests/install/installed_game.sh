#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed game on its own: installs the build into a temporary prefix,
# moves the tree elsewhere, and runs the start-up script from a third folder,
# so the data can only come from the installed layout next to the program.
# Then the program alone (no data next to it), the --data and SKYRAMP_DATA
# overrides, and --version.
#   tests/install/installed_game.sh BUILD_DIR SCRIPT
set -euo pipefail
build="$1"
script="$2"

fail() { echo "FAIL: $*" >&2; exit 1; }
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

"${CMAKE:-cmake}" --install "$build" --prefix "$tmp/prefix" >/dev/null
mv "$tmp/prefix" "$tmp/moved"
root="$tmp/moved"
for f in bin/skyramp share/skyramp/build.json share/skyramp/scenes/main.json \
         share/applications/org.skyramp.Skyramp.desktop \
         share/metainfo/org.skyramp.Skyramp.metainfo.xml \
         share/icons/hicolor/256x256/apps/org.skyramp.Skyramp.png \
         share/icons/hicolor/scalable/apps/org.skyramp.Skyramp.svg share/man/man6/skyramp.6.gz \
         share/doc/skyramp/copyright share/doc/skyramp/changelog.gz; do
  [ -e "$root/$f" ] || fail "not installed: $f"
done

mkdir "$tmp/elsewhere"
cp "$script" "$tmp/elsewhere/startup.skr"
cd "$tmp/elsewhere"
unset SKYRAMP_DATA
"$root/bin/skyramp" --headless --fresh --seed 1 --script startup.skr >out.txt 2>err.txt ||
  fail "the installed game failed its start-up script: $(cat out.txt err.txt)"
grep -qx "data: $root/share/skyramp" err.txt || fail "data not taken from the install: $(cat err.txt)"

# The program without its data says where it looked and exits 1.
mkdir "$tmp/lonely"
cp "$root/bin/skyramp" "$tmp/lonely/skyramp"
set +e
"$tmp/lonely/skyramp" --headless --fresh --script startup.skr >out.txt 2>err.txt
code=$?
set -e
[ "$code" -eq 1 ] || fail "without data: exit $code, wanted 1"
grep -q "cannot find the game data" err.txt || fail "without data: $(cat err.txt)"
grep -q "$tmp/share/skyramp (next to the program)" err.txt || fail "looked-in list: $(cat err.txt)"

# Either override brings the data back; a wrong one is named.
"$tmp/lonely/skyramp" --headless --fresh --script startup.skr --data "$root/share/skyramp" \
  >/dev/null 2>&1 || fail "--data DIR was not used"
SKYRAMP_DATA="$root/share/skyramp" "$tmp/lonely/skyramp" --headless --fresh --script startup.skr \
  >/dev/null 2>&1 || fail "SKYRAMP_DATA was not used"
set +e
SKYRAMP_DATA="$tmp/nowhere" "$root/bin/skyramp" --headless --fresh --script startup.skr 2>err.txt
code=$?
set -e
[ "$code" -eq 1 ] && grep -q "SKYRAMP_DATA names $tmp/nowhere" err.txt ||
  fail "a wrong SKYRAMP_DATA: exit $code, $(cat err.txt)"

version="$("$root/bin/skyramp" --version)"
[[ "$version" =~ ^skyramp\ [0-9]+\.[0-9]+ ]] || fail "--version printed '$version'"
echo "installed game OK ($version)"
