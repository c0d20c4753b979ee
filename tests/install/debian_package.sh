#!/usr/bin/env bash
# The Debian package: built by CPack from the build, its dependencies read
# from the shared libraries; installed, run and removed again. It needs root
# and a usable dpkg, and leaves a qnb installed by other means alone.
# Usage: debian_package.sh BUILD_DIR
set -u
build=$1
skip() { echo "skipped: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "not root"
for c in dpkg dpkg-deb dpkg-shlibdeps dpkg-query cpack flock; do
  command -v $c >/dev/null || skip "no $c"
done
[ -w /var/lib/dpkg ] || skip "the dpkg database is not writable"

work=$(mktemp -d)
installed=no
cleanup() {
  [ $installed = yes ] && dpkg -r qnb >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Builds of other trees may run this at the same time: one at a time.
exec 9>/tmp/qnb-debian-package-test.lock
flock -w 600 9 || skip "another package test holds the lock"

status_of() { dpkg-query -W -f='${db:Status-Status}' qnb 2>/dev/null; }
case $(status_of) in
  "" | not-installed | config-files) ;;
  *)
    # One this test left behind when it was stopped is taken away; any other is left alone.
    if [ "$(dpkg-query -W -f='${Maintainer}' qnb)" = "$(grep -o 'CPACK_PACKAGE_CONTACT "[^"]*' "$build/CPackConfig.cmake" | cut -d'"' -f2)" ]; then
      dpkg -r qnb >/dev/null 2>&1 || skip "cannot remove the qnb package left by an earlier run"
    else
      skip "a qnb package is installed on this machine; not touching it"
    fi
    ;;
esac
for f in /usr/bin/qnb /usr/bin/qnbman /usr/share/qnb; do
  [ -e "$f" ] && skip "$f exists and belongs to no qnb package"
done

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/qnb_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { echo "FAIL: no package made"; cat "$work/cpack.log"; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libncursesw6; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
for pkg in glabels-data fonts-dejavu-core; do
  grep -q "$pkg" <<<"$recommends" || fail "Recommends lacks $pkg: $recommends"
done
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/qnb ./usr/bin/qnbman ./usr/share/qnb/qnb.hlp ./usr/share/man/man1/qnb.1 \
  ./usr/share/doc/qnb/LICENSE ./usr/share/qnb/LETTER30.FRM ./usr/share/qnb/LETTER30.STK; do
  grep -q " $f\$" <<<"$contents" || fail "package lacks $f"
done

# dpkg waits for no one: retry while another dpkg or apt holds its lock.
for _ in $(seq 1 60); do
  if dpkg -i "$deb" >"$work/dpkg.log" 2>&1; then installed=yes; break; fi
  grep -qi "lock" "$work/dpkg.log" || break
  sleep 1
done
[ $installed = yes ] || { echo "FAIL: dpkg -i"; cat "$work/dpkg.log"; exit 1; }

version=$(/usr/bin/qnb --version) || fail "qnb --version failed"
grep -q "^qnb [0-9]" <<<"$version" || fail "qnb --version: $version"
mkdir "$work/empty"
(cd "$work/empty" && /usr/bin/qnbman >manual.txt 2>err.txt) || fail "qnbman failed: $(cat "$work/empty/err.txt")"
grep -q "Tovel Quenby Plus Help Manual Table of Contents" "$work/empty/manual.txt" ||
  fail "qnbman did not print the installed help file"

dpkg -r qnb >"$work/remove.log" 2>&1 || { fail "dpkg -r"; cat "$work/remove.log"; }
installed=no
[ "$(status_of)" = "not-installed" ] || [ -z "$(status_of)" ] || fail "after removal the package is $(status_of)"
for f in /usr/bin/qnb /usr/bin/qnbman /usr/share/qnb /usr/share/doc/qnb /usr/share/man/man1/qnb.1; do
  [ -e "$f" ] && fail "left after removal: $f"
done

if [ $failures -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "package built, installed, run and removed"
