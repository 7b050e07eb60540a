#!/usr/bin/env bash
# Checks a built peldora_*.deb: every file sits where the system looks for it, the desktop entry,
# icon and metainfo name one another, the control fields are there, and the packaged program runs.
# Usage: scripts/check-package.sh <package.deb>
set -euo pipefail
deb=$1
id=org.peldora.Peldora
status=0
fail() { echo "FAIL: $*"; status=1; }

# Every file of the package, and only these (directories aside).
expected=(
  ./usr/bin/peldora
  ./usr/share/applications/$id.desktop
  ./usr/share/metainfo/$id.metainfo.xml
  ./usr/share/icons/hicolor/scalable/apps/$id.svg
  ./usr/share/man/man1/peldora.1.gz
  ./usr/share/doc/peldora/copyright
  ./usr/share/doc/peldora/changelog.gz
)
for n in 16 32 48 64 128 256; do expected+=("./usr/share/icons/hicolor/${n}x${n}/apps/$id.png"); done
listing=$(dpkg-deb -c "$deb")
files=$(awk '$1 !~ /^d/ {print $6}' <<<"$listing" | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
if [ "$files" != "$wanted" ]; then
  fail "files differ from the expected set:"
  diff <(echo "$wanted") <(echo "$files") || true
fi
# Owned by root, the program executable, the data files not.
awk '$2 != "root/root" {print "FAIL: not owned by root: " $6; bad=1} END {exit bad}' <<<"$listing" || status=1
grep -qE '^-rwxr-xr-x .* \./usr/bin/peldora$' <<<"$listing" || fail "/usr/bin/peldora is not mode 755"
awk '$1 ~ /^-/ && $6 != "./usr/bin/peldora" && $1 != "-rw-r--r--" {print "FAIL: mode " $1 " " $6; bad=1}
     END {exit bad}' <<<"$listing" || status=1

# The control fields.
for field in Package Version Architecture Maintainer Section Homepage Depends Description; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "no $field field"
done
[ "$(dpkg-deb -f "$deb" Package)" = peldora ] || fail "package name"
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6webenginecore6 libqt6widgets6 libc6 fonts-noto-cjk libqt6webenginecore6-bin libqt6webengine6-data; do
  grep -qE "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done

# Unpacked: the entry's program, icon and id match what is installed; the program runs.
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
entry=$root/usr/share/applications/$id.desktop
[ "$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")" = peldora ] || fail "Exec does not start peldora"
[ "$(sed -n 's/^Icon=//p' "$entry")" = "$id" ] || fail "Icon is not $id"
grep -q "<id>$id</id>" "$root/usr/share/metainfo/$id.metainfo.xml" || fail "metainfo id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
  "$root/usr/share/metainfo/$id.metainfo.xml" || fail "metainfo launchable"
version=$(QT_QPA_PLATFORM=none "$root/usr/bin/peldora" --version) || fail "the packaged program fails"
[ "$version" = "Peldora $(dpkg-deb -f "$deb" Version)" ] || fail "--version says '$version'"
grep -q "<release version=\"$(dpkg-deb -f "$deb" Version)\"" "$root/usr/share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo has no release of this version"
file "$root/usr/bin/peldora" | grep -q "stripped" && ! file "$root/usr/bin/peldora" | grep -q "not stripped" ||
  fail "the program is not stripped"
for n in 16 32 48 64 128 256; do
  file "$root/usr/share/icons/hicolor/${n}x${n}/apps/$id.png" | grep -q "$n x $n" || fail "icon ${n}px size"
done

[ $status -eq 0 ] && echo "package $(basename "$deb"): $(wc -l <<<"$files") files in place, Depends: $depends"
exit $status
