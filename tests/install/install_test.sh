#!/usr/bin/env bash
# The program as a desktop program: installed into a clean prefix, packaged
# by scripts/package, and the packaged window's first start by a user who
# cannot write the program's folder.
#
#   install_test.sh SOURCE_DIR BUILD_DIR   (BUILD_DIR built, with the window)
set -euo pipefail
src="$1"
build="$2"
work="$(mktemp -d)"
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
sizes=(16 22 24 32 48 64 128 256)

# Width and height of a PNG file, from its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d\n", $3 * 256 + $4, $7 * 256 + $8 }'; }

echo "== cmake --install into a clean prefix"
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/telso-oc bin/telso-oc-cli bin/telso-oc-cli-qt; do
  [ -x "$prefix/$f" ] || fail "$f is not installed as a program"
done
desktop="$prefix/share/applications/telso-oc.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
grep -qx 'Exec=telso-oc %f' "$desktop" || fail "the menu entry does not start telso-oc with the file"
grep -qx 'MimeType=application/x-telso-oc-record;text/plain;' "$desktop" || fail "the menu entry names no file types"
for size in "${sizes[@]}"; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/telso-oc.png"
  [ "$(png_size "$icon")" = "${size}x${size}" ] || fail "no ${size}x${size} icon"
done

echo "== the file type of result records"
update-mime-database "$prefix/share/mime"
names=(a.cry B.CRY "OC 1.Cry" outcry r.txt R.TXT a.cryx)
types=(x-telso-oc-record x-telso-oc-record x-telso-oc-record x-telso-oc-record text/plain text/plain octet-stream)
mkdir "$work/files"
for i in "${!names[@]}"; do
  file="$work/files/${names[$i]}"
  printf '\001\002\220abc' >"$file"  # scrambled bytes: no text to sniff
  type="$(XDG_DATA_DIRS="$prefix/share:/usr/share" XDG_DATA_HOME="$work/none" \
    gio info -a standard::content-type "$file" | sed -n 's/.*standard::content-type: //p')"
  case "$type" in
    *"${types[$i]}") ;;
    *) fail "${names[$i]} is $type, not ${types[$i]}" ;;
  esac
done

echo "== scripts/package"
deb="$("$src/scripts/package" "$build" "$work/deb" | tail -n 1)"
[ "$(dpkg-deb -f "$deb" Package)" = telso-oc-an ] || fail "the package is not telso-oc-an"
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || fail "the package does not depend on Qt's widgets"
contents="$(dpkg-deb -c "$deb" | awk '{ print $6 }')"
for f in ./usr/bin/telso-oc ./usr/bin/telso-oc-cli ./usr/bin/telso-oc-cli-qt \
  ./usr/share/applications/telso-oc.desktop ./usr/share/mime/packages/telso-oc.xml \
  ./usr/share/icons/hicolor/16x16/apps/telso-oc.png ./usr/share/icons/hicolor/256x256/apps/telso-oc.png; do
  grep -qx -- "$f" <<<"$contents" || fail "the package lacks $f"
done

echo "== the packaged window's first start"
root="$work/root"
dpkg -x "$deb" "$root"
chmod 755 "$work"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  # The administrator may write anywhere: start it as an ordinary user.
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
else
  chmod a-w "$root/usr/bin"
fi
user_dir() {  # <folder the user owns>
  mkdir -p "$1"
  if [ "$(id -u)" -eq 0 ]; then chown nobody:nogroup "$1"; fi
}
"$root/usr/bin/telso-oc-cli" samples "$work/samples" >/dev/null
chmod -R a+rX "$work/samples"

# start_window <program> <expected data folder> <environment...>: starts the
# window with a sample on its command line, waits for its folder to appear
# and ends it.
start_window() {
  local program="$1" expected="$2"
  shift 2
  env -i PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen "$@" "${as_user[@]}" \
    "$program" "$(ls "$work"/samples/* | head -n 1)" >"$work/window.log" 2>&1 &
  local pid=$! tries=0
  until [ -d "$expected/Data" ] && [ -d "$expected/Results" ]; do
    kill -0 "$pid" 2>/dev/null || { cat "$work/window.log" >&2; fail "the window ended at its start"; }
    tries=$((tries + 1))
    [ "$tries" -lt 300 ] || { kill "$pid"; fail "no $expected/Data and Results"; }
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null || { cat "$work/window.log" >&2; fail "the window ended at its start"; }
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

user_dir "$work/home"
start_window "$root/usr/bin/telso-oc" "$work/home/.local/share/TELSO.OC.An" HOME="$work/home"
user_dir "$work/xdg"
start_window "$root/usr/bin/telso-oc" "$work/xdg/TELSO.OC.An" HOME="$work/home" XDG_DATA_HOME="$work/xdg"
[ -z "$(ls -A "$root/usr/bin" | grep -v '^telso-oc')" ] || fail "the window wrote into its own folder"

echo "== the window installed into a prefix its user may write (as into ~/.local)"
as_user=()
user_dir "$work/own"
start_window "$prefix/bin/telso-oc" "$work/own/TELSO.OC.An" HOME="$work/home" XDG_DATA_HOME="$work/own"
[ ! -e "$prefix/bin/Data" ] || fail "the window made Data beside itself"
echo "OK"
