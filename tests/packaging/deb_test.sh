#!/usr/bin/env bash
# Builds the Debian package from the build folder with CPack and inspects it: lintian finds no
# error or warning; its control fields, file list, licence and changelog; that its programs are
# stripped (and hardened, in a build with SONIVEX_HARDENING) and run; and that its Depends line
# covers every shared library the programs need. How the encoder and validator come follows the
# build's SONIVEX_BUNDLE_TOOLS: the system's lame and mp3val are package dependencies and a batch
# writes no program into the data folder (the package build of scripts/package), or the carried
# copies are written there and their libraries are dependencies (a developer build). Where the
# package lists allow it, apt resolves the package for an empty system (a simulation).
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
on() { case "${1^^}" in ON|1|TRUE|YES) return 0 ;; *) return 1 ;; esac; }
carried=0; on "$(cached SONIVEX_BUNDLE_TOOLS)" && carried=1
hardened=0; on "$(cached SONIVEX_HARDENING)" && hardened=1

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
debs=("$work"/out/sonivex_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "expected one sonivex_*.deb, got: ${debs[*]}"
deb=${debs[0]}
version=$(sed -n 's/^project(Sonivex VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "sonivex_${version}_${arch}.deb" ] || fail "file name $(basename "$deb")"

# lintian: no error and no warning. Info tags are shown; for a hardened build the RELRO, bindnow,
# PIE and unneeded-section ones count as failures too. Its "hardening-no-fortify-functions" stays
# information: the programs are compiled with _FORTIFY_SOURCE (checked below from the compile
# commands), but no call in them writes into a buffer whose size the compiler knows and cannot
# prove safe, so glibc links no __*_chk function that lintian could see. The package carries no
# lintian overrides.
if command -v lintian >/dev/null 2>&1; then
  status=0
  lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || status=$?
  cat "$work/lintian.log"
  [ "$status" = 0 ] || fail "lintian (exit $status)"
  if [ "$hardened" = 1 ] && grep -E 'hardening-no-(relro|bindnow|pie)|binary-has-unneeded-section' "$work/lintian.log"; then
    fail "lintian: the hardened build is not hardened"
  fi
else
  fail "lintian is not installed (scripts/setup installs it)"
fi

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = sonivex ] || fail "Package"
[ "$(field Version)" = "$version" ] || fail "Version $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture"
[ -n "$(field Maintainer)" ] && [ -n "$(field Description)" ] || fail "Maintainer or Description missing"
long=$(dpkg-deb -I "$deb" control | awk '/^[A-Za-z-]+:/ {inside = /^Description:/} inside && length($0) > 80')
[ -z "$long" ] || fail "Description lines longer than 80 columns:"$'\n'"$long"
depends=$(field Depends)
echo "Depends: $depends"
echo "Size: $(stat -c %s "$deb") bytes, installed $(field Installed-Size) KiB"
# The package names in Depends, one per line.
names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*)//; s/^ *//; s/ *$//' | sed '/^$/d')
required=(libqt6core6 libqt6gui6 libqt6widgets6 libqt6dbus6 qt6-qpa-plugins zlib1g)
if [ "$carried" = 1 ]; then
  required+=(libmp3lame0)
else
  required+=(lame mp3val)
  # Libraries only the carried copies needed.
  for unwanted in libmp3lame0 libsndfile1 libtinfo6; do
    grep -qx "$unwanted" <<<"$names" && fail "Depends names $unwanted, which only carried programs need"
  done
fi
for package in "${required[@]}"; do
  grep -qx "$package" <<<"$names" || fail "Depends lacks $package"
done
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t)
grep -qx './md5sums' <<<"$control" || fail "no md5sums"

# Contents: the same files as a plain install, owned by root, programs executable and stripped.
contents=$(dpkg-deb -c "$deb")
files=$(awk '$1 !~ /^d/ {print $6}' <<<"$contents" | sed 's|^\./||' | LC_ALL=C sort)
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
expected=$(LC_ALL=C sort <<<"$expected")
[ "$files" = "$expected" ] || fail "package contents differ:"$'\n'"$(diff <(echo "$expected") <(echo "$files"))"
awk '$2 != "root/root" {exit 1}' <<<"$contents" || fail "files not owned by root"
grep -E ' \./usr/bin/sonivex(-cli)?$' <<<"$contents" | awk '$1 != "-rwxr-xr-x" {exit 1}' || fail "program modes"

root=$work/root
dpkg-deb -x "$deb" "$root"
# Licence: a machine-readable copyright file for GPL-2+; the changelog names this version.
copyright=$root/usr/share/doc/sonivex/copyright
head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  || fail "copyright is not in the machine-readable format"
grep -qx 'License: GPL-2+' "$copyright" || fail "copyright names no GPL-2+ licence"
first=$(zcat "$root/usr/share/doc/sonivex/changelog.gz" | head -1)
[[ "$first" == "sonivex ($version) "* ]] || fail "changelog starts with: $first"
for program in sonivex sonivex-cli; do
  sections=$(readelf -SW "$root/usr/bin/$program")
  grep -q '\.debug_info' <<<"$sections" && fail "$program is not stripped"
  grep -q ' \.comment ' <<<"$sections" && fail "$program keeps its .comment section"
  if [ "$hardened" = 1 ]; then
    # Read whole, then searched: grep -q would end the pipe early under pipefail.
    dynamic=$(readelf -dW "$root/usr/bin/$program")
    grep -Eq '\(FLAGS\).*BIND_NOW|\(BIND_NOW\)' <<<"$dynamic" || fail "$program: no bindnow"
    headers=$(readelf -lW "$root/usr/bin/$program")
    grep -q GNU_RELRO <<<"$headers" || fail "$program: no relro"
    symbols=$(readelf --dyn-syms -W "$root/usr/bin/$program")
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$program: no stack protector"
  fi
done
if [ "$hardened" = 1 ]; then
  # Every source of the programs is compiled with Debian's fortify and stack-protector flags.
  commands=$(grep '"command":' "$build/compile_commands.json" | grep '/src/')
  [ -n "$commands" ] || fail "no compile commands for the programs' sources"
  for flag in -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Werror=format-security; do
    grep -vqF -- " $flag " <<<"$commands" && fail "a source is compiled without $flag"
  done
fi

# The packaged command-line program runs a batch of one file in a scratch home.
home=$work/home
mkdir -p "$home/data" "$home/runtime" "$home/music"
chmod 700 "$home/runtime"
help=$("$root/usr/bin/sonivex-cli" --help) || fail "sonivex-cli --help"
grep -q '^usage: sonivex-cli' <<<"$help" || fail "sonivex-cli --help: $help"
head -c 705600 /dev/zero >"$home/silence.raw" # 4 s of 16-bit stereo silence at 44.1 kHz
lame --quiet -r -s 44.1 --bitwidth 16 -b 192 "$home/silence.raw" "$home/music/song.mp3" 2>"$work/lame.log" \
  || { cat "$work/lame.log"; fail "lame made no source"; }
status=0
XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/runtime HOME=$home \
  "$root/usr/bin/sonivex-cli" batch --preset=0 --output="$home/out" "$home/music/song.mp3" >"$work/batch.log" 2>&1 \
  || status=$?
[ "$status" = 0 ] && [ -s "$home/out/song.mp3" ] || { cat "$work/batch.log"; fail "the batch failed (exit $status)"; }
encoder=$home/data/Sonivex/Encoder.exe
validator=$home/data/Sonivex/Validator.exe
elves=("$root/usr/bin/sonivex" "$root/usr/bin/sonivex-cli")
if [ "$carried" = 1 ]; then
  [ -x "$encoder" ] && [ -x "$validator" ] || fail "the carried programs were not written"
  encoder_version=$("$encoder" --version 2>&1) || fail "the written encoder does not run: $encoder_version"
  grep -qi lame <<<"$encoder_version" || fail "the written encoder is not LAME: $encoder_version"
  elves+=("$encoder" "$validator")
else
  written=$(find "$home/data" -type f ! -name Language ! -name Presets ! -name Properties)
  [ -z "$written" ] || fail "the batch wrote more than settings into the data folder: $written"
  # Without lame on PATH the batch ends at once and says why.
  status=0
  message=$(PATH=$work/nothing XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/runtime HOME=$home \
    "$root/usr/bin/sonivex-cli" batch --preset=0 --output="$home/out2" "$home/music/song.mp3" 2>&1) || status=$?
  [ "$status" = 1 ] && grep -qF "the encoder couldn't be loaded (lame: No such file or directory)" <<<"$message" \
    || fail "a batch without lame (exit $status): $message"
fi

# Every library that an ELF file of the package or a carried program needs directly belongs to
# a package that Depends names, or to libc6, which every Debian system has.
needs=() # "program library path" triples
for elf in "${elves[@]}"; do
  resolved=$(ldd "$elf")
  for needed in $(readelf -d "$elf" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    # The dynamic loader (needed for thread-local storage) appears in ldd's list by its path.
    path=$(awk -v n="$needed" '$1 == n && $2 == "=>" {print $3; exit}
      $1 ~ "^/" && $2 ~ /^\(/ {k = split($1, p, "/"); if (p[k] == n) {print $1; exit}}' <<<"$resolved")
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
  brought=(qt6-qpa-plugins)
  if [ "$carried" = 1 ]; then brought+=(libmp3lame0); else brought+=(lame mp3val); fi
  for package in "${brought[@]}"; do
    grep -q "^Inst $package " "$work/apt.log" || fail "apt does not bring $package"
  done
else
  echo "no apt package lists: resolution for a fresh system not checked"
fi
echo "package $(basename "$deb") (carried tools: $carried, hardened: $hardened): ok"
