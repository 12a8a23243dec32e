#!/usr/bin/env bash
# Builds the two .deb files, has lintian check them, installs them into a scratch root with dpkg,
# checks the layout, books a session with the installed logger reading the configuration that
# the package ships, lays out a site with the installed site tool, installs a newer build over
# the packages and checks that the site runs the newer programs. Runs as root or not, with no
# terminal.
#   package_test.sh BUILD_DIR LIBFAKETIME BUILD_TYPE
set -euo pipefail
build=$1
faketime=$2
type=$3
scratch=$(mktemp -d /tmp/tarvelin-package-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack"; }
main=$(ls "$scratch"/pkg/tarvelin_*.deb)
demo=$(ls "$scratch"/pkg/tarvelin-demo_*.deb)

# No error and no warning; the overridden tags carry their reasons in the overrides' comments.
# The packages shipped are the release build's; another build's (the sanitizers') differs in
# its flags and is checked only for what follows.
if [ "$type" = Release ]; then
  lintian --fail-on error,warning "$main" "$demo" >"$scratch/lintian.log" 2>&1 ||
    { cat "$scratch/lintian.log"; fail "lintian"; }
  if grep -E '^[EW]:' "$scratch/lintian.log"; then fail "lintian reports the above"; fi
else
  echo "lintian: not run on the packages of a $type build"
fi

[ "$(dpkg-deb -f "$main" Version)" = 1.80-1 ] || fail "the version is not 1.80-1"
[[ "$(dpkg-deb -f "$main" Depends)" == *'libc6 (>='* ]] || fail "no dependencies from dpkg-shlibdeps"
[[ "$(dpkg-deb -f "$demo" Depends)" == *'tarvelin (= 1.80-1)'* ]] || fail "the demo lacks its programs"
# A rebuild with packaging changes takes its revision from the command line.
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
cmake -S "$source_dir" -B "$scratch/revision" -DTARVELIN_DEB_REVISION=2 >"$scratch/cmake.log" 2>&1 ||
  { cat "$scratch/cmake.log"; fail "configuring with a revision"; }
grep -q 'CPACK_DEBIAN_PACKAGE_RELEASE "2"' "$scratch/revision/CPackConfig.cmake" ||
  fail "-DTARVELIN_DEB_REVISION=2 is not the packages' revision"
grep -q '^tarvelin (1\.80-2) ' "$scratch/revision/deb/changelog.Debian" ||
  fail "-DTARVELIN_DEB_REVISION=2 is not the changelog's revision"
rm -rf "$scratch/revision"
dpkg-deb --ctrl-tarfile "$main" | tar -xO ./conffiles >"$scratch/conffiles"
grep -qx /etc/tarvelin/tarvelin.cfg "$scratch/conffiles" ||
  fail "the configuration is no conffile"
# No maintainer scripts: an upgrade never touches a site (one on a hard-mounted network drive
# could hang it); sites follow through their wrappers.
for deb in "$main" "$demo"; do
  dpkg-deb --ctrl-tarfile "$deb" | tar -t >"$scratch/control.list"
  if grep -E 'inst$|rm$' "$scratch/control.list"; then fail "$deb has maintainer scripts"; fi
done
dpkg-deb -c "$main" >"$scratch/main.list"
dpkg-deb -c "$demo" >"$scratch/demo.list"
grep -q 'usr/lib/tarvelin/tarvelin-cad$' "$scratch/main.list" && fail "the stand-in is in tarvelin"
grep -q 'usr/lib/tarvelin/tarvelin-cad$' "$scratch/demo.list" || fail "tarvelin-demo lacks the stand-in"

# Installs packages into the scratch root's own dpkg database; the host's libraries count.
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
install_packages() {
  dpkg --root="$root" --log="$scratch/dpkg.log" --force-depends --force-not-root \
    --force-script-chrootless -i "$@" >"$scratch/dpkg.out" 2>&1 ||
    { cat "$scratch/dpkg.out"; fail "dpkg -i $*"; }
}
install_packages "$main" "$demo"

[ "$(readlink "$root/usr/lib/tarvelin/tarvelin.cfg")" = /etc/tarvelin/tarvelin.cfg ] ||
  fail "tarvelin.cfg beside the programs is no link to /etc/tarvelin"
for program in "$root"/usr/lib/tarvelin/*; do
  [ -d "$program" ] || [ "$(basename "$program")" = tarvelin.cfg ] || [ -x "$program" ] ||
    fail "$program is not executable"
done
for command in "$root"/usr/bin/*; do
  name=$(basename "$command")
  [ "$(readlink "$command")" = "../lib/tarvelin/$name" ] || fail "$name links elsewhere"
  [ -x "$root/usr/lib/tarvelin/$name" ] || fail "no program for $name"
  grep -Eq '^\.TH [^ ]+ 1 "[0-9]{4}-[0-9]{2}-[0-9]{2}"' <(zcat "$root/usr/share/man/man1/$name.1.gz") ||
    fail "no dated manual page for $name"
done
[ -L "$root/usr/bin/korvash" ] && [ -L "$root/usr/bin/tarvelin" ] || fail "korvash and tarvelin"
for package in tarvelin tarvelin-demo; do
  [ -s "$root/usr/share/doc/$package/copyright" ] && [ -s "$root/usr/share/doc/$package/changelog.Debian.gz" ] ||
    fail "$package lacks its copyright file or its changelog"
done

# A session record of job 123, sub 2, started at 09:15:00, in the directory given.
session_record() {
  printf '%b' '\xfe Tarvelin\r\n-\r\nUser Name=John Q Smith III    \r\n' \
    'Job Description=House extension, Main Street     \r\nJob#=123  \r\nSub#=2  \r\n' \
    'File Selected=house.dwg\r\nStarting Time=09:15:00\r\n' >"$1/TARVELIN.TMP"
}
# Runs a logger /stop as a workstation would, at 11:40:30 by the clock: book_at PROGRAM DRIVES
# [NAME=VALUE...]
book_at() {
  local program=$1 drives=$2
  shift 2
  # libfaketime will not start where a killed run left its objects for this process id.
  sh -c 'rm -f /dev/shm/faketime_shm_$$ /dev/shm/sem.faketime_sem_$$ 2>/dev/null; exec "$@"' sh \
    env -i PATH=/usr/bin:/bin TZ=UTC TARVELIN_DRIVES="$drives" "$@" \
    LD_PRELOAD="$faketime" FAKETIME="2026-03-04 11:40:30" DONT_FAKE_MONOTONIC=1 \
    ASAN_OPTIONS=verify_asan_link_order=0 "$program" /stop >"$scratch/out" 2>&1 ||
    { cat "$scratch/out"; fail "$program /stop"; }
}

# The shipped configuration: drive C is the root, F the shared drive, T the user's own
# directory. Unpacked here, not in /, the logger is pointed at the package's own configuration.
mkdir -p "$scratch/f/tarvelin/logs" "$scratch/t"
session_record "$scratch/t"
grep -q '^acadexe=c:\\usr\\lib\\tarvelin\\acad\\' "$root/etc/tarvelin/tarvelin.cfg" ||
  fail "the shipped configuration names no installed CAD program"
if [ -e "$root/usr/lib/tarvelin/tarvelin-cad-open" ]; then
  [ "$(readlink "$root/usr/lib/tarvelin/acad/acad.exe")" = ../tarvelin-cad-open ] ||
    fail "the shipped configuration's CAD program is not the adapter"
fi
book_at "$root/usr/bin/korvash" "C=$root;F=$scratch/f;T=$scratch/t" \
  TARVELIN_PROGRAM_DIR="$root/etc/tarvelin"
grep -aq '123  \.2     00002:25:30' "$scratch/f/tarvelin/logs/123.LOG" ||
  { cat "$scratch/out"; fail "the session was not booked"; }
[ ! -e "$scratch/t/TARVELIN.TMP" ] || fail "the session record was kept"

# The installed site tool lays a site out whose programs are wrappers of the installed ones.
"$root/usr/bin/tarvelin-site" init "$scratch/site" --security off >"$scratch/out" 2>&1 ||
  { cat "$scratch/out"; fail "tarvelin-site init"; }
grep -qF "$(cat "$scratch/site/drives")" "$scratch/out" || fail "init printed no drive map"
grep -qF "): no warnings." "$scratch/out" || { cat "$scratch/out"; fail "init's site is not clean"; }
"$root/usr/bin/tarvelin-site" check "$scratch/site" >"$scratch/out" 2>&1 ||
  { cat "$scratch/out"; fail "the installed site tool's check of the new site"; }
for program in c/tarvelin/tarvelin c/tarvelin/korvash c/tarvelin/tarvelin-session \
  c/tarvelin/tarvelin-site c/tarvelin/tarvelin-report c/acad/acad.exe; do
  head -c 4 "$scratch/site/$program" | grep -q '^#!' || fail "$program is no wrapper"
done
site_drives="$(cat "$scratch/site/drives");T=$scratch/site/t"
mkdir -p "$scratch/site/t"
session_record "$scratch/site/t"
book_at "$scratch/site/c/tarvelin/korvash" "$site_drives"
grep -aq '123  \.2     00002:25:30' "$scratch/site/f/logs/123.LOG" ||
  { cat "$scratch/out"; fail "the site's logger did not book"; }

# A newer build, 1.80-2, whose programs name themselves 1.81 in the banner that a booking
# writes into the job log's first record.
newer=$scratch/newer
for deb in "$main" "$demo"; do
  rm -rf "$newer"
  dpkg-deb -R "$deb" "$newer"
  sed -i 's/^Version: 1.80-1$/Version: 1.80-2/; s/tarvelin (= 1.80-1)/tarvelin (= 1.80-2)/' \
    "$newer/DEBIAN/control"
  for program in "$newer"/usr/lib/tarvelin/*; do
    [ -f "$program" ] && [ ! -L "$program" ] && sed -i 's/Tarvelin 1\.80/Tarvelin 1.81/g' "$program"
  done
  dpkg-deb -b --root-owner-group "$newer" "$scratch/pkg/newer-$(basename "$deb")" >/dev/null
done
grep -aq 'Tarvelin 1\.80' "$scratch/site/f/logs/123.LOG" || fail "no banner in the job log"
install_packages "$scratch"/pkg/newer-*.deb
[ "$(dpkg-query --admindir="$root/var/lib/dpkg" -f '${Version}' -W tarvelin)" = 1.80-2 ] ||
  fail "the newer build was not installed"
session_record "$scratch/site/t"
book_at "$scratch/site/c/tarvelin/korvash" "$site_drives"
head -c 80 "$scratch/site/f/logs/123.LOG" | grep -aq 'Tarvelin 1\.81' ||
  fail "the site ran the older logger after the upgrade"
grep -aq '123  \.2     00004:51:00' "$scratch/site/f/logs/123.LOG" ||
  fail "the newer logger did not book on the site"
# The installed demo lays its site out from the installed programs and walks its road.
if command -v tmux >/dev/null; then
  env -i PATH=/usr/bin:/bin HOME="$scratch" TMPDIR="$scratch" "$root/usr/bin/tarvelin-demo" \
    >"$scratch/out" 2>&1 || { cat "$scratch/out"; fail "tarvelin-demo"; }
  grep -q 'House extension, Main Street       123  \.2     0000' "$scratch/out" ||
    { cat "$scratch/out"; fail "the demo booked nothing"; }
fi
echo "packages $(basename "$main") and $(basename "$demo") pass lintian, install, book," \
  "lay out a site and upgrade it"
