#!/usr/bin/env bash
# Builds the Debian package from a configured, built tree, unpacks it into a
# scratch root and checks what a user gets: the files in their places, the
# launcher entry and the AppStream metadata valid, and the installed programs
# running from there, finding their resources from their own location.
# Usage: tests/package/check-package.sh BUILD_DIR
set -euo pipefail
build=$(realpath "${1:?usage: $0 BUILD_DIR}")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "check-package: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$scratch/out" >/dev/null) || fail "cpack failed"
deb=$(ls "$scratch"/out/quorvel_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no quorvel_*.deb was made"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6core6 libqt6widgets6 libqt6dbus6 libplist3; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done

recommends=$(dpkg-deb -f "$deb" Recommends)
grep -q "fonts-noto-color-emoji" <<<"$recommends" || fail "Recommends lacks fonts-noto-color-emoji: $recommends"

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
id=com.quorvel.app
for file in usr/bin/quorvel usr/bin/quorvel-program usr/bin/quorvel-finder \
    usr/share/quorvel/en.lproj/Localizable.strings usr/share/quorvel/fr.lproj/Localizable.strings \
    usr/share/quorvel/en.lproj/Linux.strings usr/share/quorvel/fr.lproj/Linux.strings \
    usr/share/quorvel/en.lproj/FileManager.strings usr/share/quorvel/fr.lproj/FileManager.strings \
    usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/$id.svg usr/share/icons/hicolor/symbolic/apps/$id-symbolic.svg; do
  [ -f "$root/$file" ] || fail "the package lacks /$file"
done
desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "the launcher entry is not valid"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/$id.metainfo.xml" >/dev/null ||
  fail "the AppStream metadata is not valid"

version=$("$root/usr/bin/quorvel" --version) || fail "quorvel --version failed"
[[ "$version" =~ ^quorvel\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "unexpected version line: $version"
"$root/usr/bin/quorvel-finder" --help | grep -q "quorvel-finder" || fail "quorvel-finder --help failed"

# The installed program, in the terminal front end with nothing to read,
# starts and ends; had it not found its tables, the log would say so.
home="$scratch/home"
mkdir -p "$home"
log=$(env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-bus" \
  timeout 20 "$root/usr/bin/quorvel" --terminal --verbose </dev/null 2>&1) || fail "the installed quorvel failed: $log"
grep -q "Quorvel ready!" <<<"$log" || fail "the installed quorvel did not start: $log"
if grep -q "table missing" <<<"$log"; then fail "the installed quorvel did not find its resources: $log"; fi
echo "check-package: $(basename "$deb") is complete and runs"
