#!/usr/bin/env bash
# Builds the .deb, unpacks it into a scratch root (dpkg -x), checks its layout, books a session
# with the logger found there (reading the configuration that the package ships), and lays out
# a site with the site tool found there.
#   package_test.sh BUILD_DIR LIBFAKETIME
set -euo pipefail
build=$1
faketime=$2
scratch=$(mktemp -d /tmp/tarvelin-package-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack"; }
deb=$(ls "$scratch"/pkg/*.deb)
root=$scratch/root
dpkg -x "$deb" "$root"

dpkg-deb -f "$deb" Depends | grep -q 'libc6 (>=' || fail "no dependencies from dpkg-shlibdeps"
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles | grep -qx /etc/tarvelin/tarvelin.cfg ||
  fail "the configuration is no conffile"
[ "$(readlink "$root/usr/lib/tarvelin/tarvelin.cfg")" = ../../../etc/tarvelin/tarvelin.cfg ] ||
  fail "tarvelin.cfg beside the programs is no relative link to /etc/tarvelin"
for program in "$root"/usr/lib/tarvelin/*; do
  [ "$(basename "$program")" = tarvelin.cfg ] || [ -x "$program" ] || fail "$program is not executable"
done
for command in "$root"/usr/bin/*; do
  name=$(basename "$command")
  [ "$(readlink "$command")" = "../lib/tarvelin/$name" ] || fail "$name links elsewhere"
  [ -x "$root/usr/lib/tarvelin/$name" ] || fail "no program for $name"
  [ -s "$root/usr/share/man/man1/$name.1.gz" ] || fail "no manual page for $name"
done
[ -L "$root/usr/bin/korvash" ] && [ -L "$root/usr/bin/tarvelin" ] || fail "korvash and tarvelin"

# The shipped configuration: drive C is the root, F the shared drive, T the user's own directory.
mkdir -p "$scratch/f/tarvelin/logs" "$scratch/t"
printf '%b' '\xfe Tarvelin\r\n-\r\nUser Name=John Q Smith III    \r\n' \
  'Job Description=House extension, Main Street     \r\nJob#=123  \r\nSub#=2  \r\n' \
  'File Selected=house.dwg\r\nStarting Time=09:15:00\r\n' >"$scratch/t/TARVELIN.TMP"
env -i PATH=/usr/bin:/bin TZ=UTC TARVELIN_DRIVES="C=$root;F=$scratch/f;T=$scratch/t" \
  LD_PRELOAD="$faketime" FAKETIME="2026-03-04 11:40:30" DONT_FAKE_MONOTONIC=1 \
  ASAN_OPTIONS=verify_asan_link_order=0 "$root/usr/bin/korvash" /stop >"$scratch/out" 2>&1 ||
  { cat "$scratch/out"; fail "korvash /stop"; }
grep -aq '123  \.2     00002:25:30' "$scratch/f/tarvelin/logs/123.LOG" ||
  { cat "$scratch/out"; fail "the session was not booked"; }
[ ! -e "$scratch/t/TARVELIN.TMP" ] || fail "the session record was kept"
# The site tool of the package lays a site out from the programs beside it.
"$root/usr/bin/tarvelin-site" init "$scratch/site" --security off >"$scratch/out" 2>&1 ||
  { cat "$scratch/out"; fail "tarvelin-site init"; }
for program in tarvelin korvash tarvelin-session tarvelin-site tarvelin-report; do
  cmp -s "$root/usr/lib/tarvelin/$program" "$scratch/site/c/tarvelin/$program" ||
    fail "the site lacks $program"
done
[ -x "$scratch/site/c/acad/acad.exe" ] || fail "the site lacks its CAD program"
grep -qF "$(cat "$scratch/site/drives")" "$scratch/out" || fail "init printed no drive map"
echo "package $(basename "$deb") installs, books and lays out a site"
