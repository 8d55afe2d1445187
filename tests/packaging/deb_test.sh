#!/usr/bin/env bash
# Builds the Debian package from the build folder with CPack and inspects it: its control
# fields, its file list, that its programs are stripped and run, and that its Depends line
# covers every shared library needed by the programs and by the encoder and validator that
# the program writes into its data folder. Where the package lists allow it, apt resolves the
# package for an empty system, as on a fresh Debian machine (a simulation: nothing is installed).
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
debs=("$work"/out/sonivex_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "expected one sonivex_*.deb, got: ${debs[*]}"
deb=${debs[0]}
version=$(sed -n 's/^project(Sonivex VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "sonivex_${version}_${arch}.deb" ] || fail "file name $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = sonivex ] || fail "Package"
[ "$(field Version)" = "$version" ] || fail "Version $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture"
[ -n "$(field Maintainer)" ] && [ -n "$(field Description)" ] || fail "Maintainer or Description missing"
depends=$(field Depends)
echo "Depends: $depends"
echo "Size: $(stat -c %s "$deb") bytes, installed $(field Installed-Size) KiB"
# The package names in Depends, one per line.
names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*)//; s/^ *//; s/ *$//' | sed '/^$/d')
for required in libqt6core6 libqt6gui6 libqt6widgets6 libqt6dbus6 qt6-qpa-plugins zlib1g libmp3lame0; do
  grep -qx "$required" <<<"$names" || fail "Depends lacks $required"
done
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t)
grep -qx './md5sums' <<<"$control" || fail "no md5sums"

# Contents: the same files as a plain install, owned by root, programs executable and stripped.
contents=$(dpkg-deb -c "$deb")
files=$(awk '$1 !~ /^d/ {print $6}' <<<"$contents" | sed 's|^\./||' | LC_ALL=C sort)
expected="usr/bin/sonivex
usr/bin/sonivex-cli
usr/share/applications/sonivex.desktop
usr/share/man/man1/sonivex-cli.1.gz
usr/share/man/man1/sonivex.1.gz
usr/share/metainfo/org.example.Sonivex.metainfo.xml
usr/share/mime/packages/sonivex.xml"
for size in 16 22 24 32 48 64 128 256; do
  expected+=$'\n'"usr/share/icons/hicolor/${size}x${size}/apps/sonivex.png"
done
expected=$(LC_ALL=C sort <<<"$expected")
[ "$files" = "$expected" ] || fail "package contents differ:"$'\n'"$(diff <(echo "$expected") <(echo "$files"))"
awk '$2 != "root/root" {exit 1}' <<<"$contents" || fail "files not owned by root"
grep -E ' \./usr/bin/sonivex(-cli)?$' <<<"$contents" | awk '$1 != "-rwxr-xr-x" {exit 1}' || fail "program modes"

root=$work/root
dpkg-deb -x "$deb" "$root"
for program in sonivex sonivex-cli; do
  sections=$(readelf -S "$root/usr/bin/$program")
  grep -q '\.debug_info' <<<"$sections" && fail "$program is not stripped"
done

# The packaged command-line program runs, and writes the encoder and validator into its data
# folder when a batch starts (the batch itself then finds no file to encode).
home=$work/home
mkdir -p "$home/data" "$home/runtime"
chmod 700 "$home/runtime"
help=$("$root/usr/bin/sonivex-cli" --help) || fail "sonivex-cli --help"
grep -q '^usage: sonivex-cli' <<<"$help" || fail "sonivex-cli --help: $help"
XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/runtime HOME=$home \
  "$root/usr/bin/sonivex-cli" batch --output="$home/out" "$home/missing.mp3" >/dev/null 2>&1 || true
encoder=$home/data/Sonivex/Encoder.exe
validator=$home/data/Sonivex/Validator.exe
[ -x "$encoder" ] && [ -x "$validator" ] || fail "the payload programs were not written"
encoder_version=$("$encoder" --version 2>&1) || fail "the written encoder does not run: $encoder_version"
grep -qi lame <<<"$encoder_version" || fail "the written encoder is not LAME: $encoder_version"

# Every library that an ELF file of the package or a payload program needs directly belongs to
# a package that Depends names, or to libc6, which every Debian system has.
needs=() # "program library path" triples
for elf in "$root/usr/bin/sonivex" "$root/usr/bin/sonivex-cli" "$encoder" "$validator"; do
  resolved=$(ldd "$elf")
  for needed in $(readelf -d "$elf" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path=$(awk -v n="$needed" '$1 == n && $2 == "=>" {print $3}' <<<"$resolved")
    [ -n "$path" ] || fail "$(basename "$elf") needs $needed, which is not found"
    needs+=("$(basename "$elf") $needed $path")
  done
done
[ ${#needs[@]} -gt 0 ] || fail "no shared libraries found"
# One query for all: a library may be registered under /lib or /usr/lib (merged /usr).
candidates=()
for need in "${needs[@]}"; do
  path=${need##* }
  candidates+=("$path" "/usr$path" "$(realpath "$path")")
done
owners=$(dpkg -S "${candidates[@]}" 2>/dev/null || true)
for need in "${needs[@]}"; do
  read -r program needed path <<<"$need"
  package=$(awk -v a="$path" -v b="/usr$path" -v c="$(realpath "$path")" \
    '{p = $NF} p == a || p == b || p == c {sub(/:.*/, "", $1); print $1; exit}' <<<"$owners")
  [ -n "$package" ] || fail "no package owns $path"
  [ "$package" = libc6 ] || grep -qx "$package" <<<"$names" \
    || fail "$program needs $needed from $package, which Depends does not name"
done

# Resolution for a system with nothing installed, against this machine's package lists.
if compgen -G "/var/lib/apt/lists/*_Packages*" >/dev/null; then
  apt=$work/apt
  mkdir -p "$apt/cache/archives/partial"
  : >"$apt/status"
  apt-get -s -o Dir::State::status="$apt/status" -o Dir::Cache="$apt/cache" -o Debug::NoLocking=1 \
    install "$deb" >"$work/apt.log" 2>&1 || { tail -20 "$work/apt.log"; fail "apt cannot install the package"; }
  grep -q '^Inst sonivex ' "$work/apt.log" || { tail -20 "$work/apt.log"; fail "apt does not install sonivex"; }
  for required in libmp3lame0 qt6-qpa-plugins; do
    grep -q "^Inst $required " "$work/apt.log" || fail "apt does not bring $required"
  done
else
  echo "no apt package lists: resolution for a fresh system not checked"
fi
echo "package $(basename "$deb"): ok"
