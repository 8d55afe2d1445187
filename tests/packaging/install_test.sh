#!/usr/bin/env bash
# `cmake --install` into a scratch root: the tree is exactly the expected one, the desktop entry
# and the metainfo pass their validators, the manual pages format without warnings, every icon
# has the size its folder names, and every file kind the program opens reaches the desktop
# entry through the shared MIME database.
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$root/dest" cmake --install "$build" --prefix /usr >/dev/null
dest=$root/dest

expected="usr/bin/sonivex
usr/bin/sonivex-cli
usr/share/applications/sonivex.desktop
usr/share/bash-completion/completions/sonivex-cli
usr/share/doc/sonivex/changelog.gz
usr/share/doc/sonivex/copyright
usr/share/man/man1/sonivex-cli.1.gz
usr/share/man/man1/sonivex.1.gz
usr/share/metainfo/org.example.Sonivex.metainfo.xml
usr/share/mime/packages/sonivex.xml"
for size in 16 22 24 32 48 64 128 256; do
  expected+=$'\n'"usr/share/icons/hicolor/${size}x${size}/apps/sonivex.png"
done
actual=$(cd "$dest" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
expected=$(LC_ALL=C sort <<<"$expected")
[ "$actual" = "$expected" ] || fail "installed tree differs:"$'\n'"$(diff <(echo "$expected") <(echo "$actual"))"

for program in sonivex sonivex-cli; do
  [ -x "$dest/usr/bin/$program" ] || fail "$program is not executable"
done

# The completion is a plain bash file that registers itself for sonivex-cli.
completion=$dest/usr/share/bash-completion/completions/sonivex-cli
bash -n "$completion" || fail "completion does not parse"
bash -c 'source "$1" && complete -p sonivex-cli' _ "$completion" | grep -q -- '-F _sonivex_cli sonivex-cli$' \
  || fail "completion does not register for sonivex-cli"

desktop=$dest/usr/share/applications/sonivex.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$dest/usr/share/metainfo/org.example.Sonivex.metainfo.xml" \
  || fail "appstreamcli validate"

# The desktop entry starts the installed program with the chosen files and folders.
grep -qx 'Exec=sonivex %F' "$desktop" || fail "Exec line: $(grep '^Exec=' "$desktop")"
grep -qx 'Icon=sonivex' "$desktop" || fail "Icon line"
# The metainfo names this desktop entry and the version the package carries.
metainfo=$dest/usr/share/metainfo/org.example.Sonivex.metainfo.xml
grep -q '<launchable type="desktop-id">sonivex.desktop</launchable>' "$metainfo" || fail "launchable"
version=$(sed -n 's/^project(Sonivex VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
grep -q "<release version=\"$version\" date=\"[0-9]\{4\}-[0-9]\{2\}-[0-9]\{2\}\"" "$metainfo" \
  || fail "metainfo release is not version $version with a date"

grep -q '<project_license>GPL-2.0-or-later</project_license>' "$metainfo" || fail "metainfo licence"

# Icons: the width and height in each PNG header match the folder.
for size in 16 22 24 32 48 64 128 256; do
  png=$dest/usr/share/icons/hicolor/${size}x${size}/apps/sonivex.png
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is no PNG"
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "$png is ${w}x${h}"
done

# Manual pages: gzip files that groff formats without a single warning, each with its name.
for page in sonivex sonivex-cli; do
  gz=$dest/usr/share/man/man1/$page.1.gz
  gzip -t "$gz" || fail "$gz is not gzip"
  warnings=$(zcat "$gz" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1)
  [ -z "$warnings" ] || fail "$page.1: $warnings"
  source=$(zcat "$gz")
  grep -qF "$page \\- " <<<"$source" || fail "$page.1 has no NAME line for $page"
done

# MIME: a database built from the system's definitions plus the installed addition gives every
# extension the program opens a type that the desktop entry lists.
mimedb=$root/mime
mkdir -p "$mimedb/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$mimedb/packages/"
cp "$dest/usr/share/mime/packages/sonivex.xml" "$mimedb/packages/"
update-mime-database "$mimedb" >/dev/null 2>&1 || fail "update-mime-database"
listed=$(sed -n 's/^MimeType=//p' "$desktop" | tr ';' '\n')
# Folders are opened by the file manager; Sonivex must never become the program that opens them.
! grep -qx 'inode/directory' <<<"$listed" || fail "the desktop entry claims folders"
for extension in mp3 mp2 mp1 m3u m3u8 pls; do
  types=$(awk -F: -v e="*.$extension" '$3 == e {print $2}' "$mimedb/globs2")
  [ -n "$types" ] || fail "no MIME type knows .$extension"
  matched=0
  for type in $types; do
    grep -qx "$type" <<<"$listed" && matched=1
  done
  [ "$matched" = 1 ] || fail ".$extension ($types) is not in MimeType"
done
echo "install tree, validators, icons, manual pages and MIME types: ok"
