#!/usr/bin/env bash
# Builds the Debian package from a build tree, installs it on this machine, starts the
# installed program under the current X display and checks that it shows the Login view,
# then removes the package and checks that nothing of it is left.
#
#   deb_test.sh BUILD_DIR
set -euo pipefail
build_dir=$(cd "$1" && pwd)
close_window=$build_dir/tests/desktop/close_window

skip() { echo "package test skipped: $*"; exit 0; }
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo -n "$@"; fi; }

[ -n "${DISPLAY:-}" ] || skip "no X display"
as_root true 2>/dev/null || skip "needs root or password-less sudo to install a package"
if dpkg-query -W -f='${Status}' tolvex 2>/dev/null | grep -q "install ok installed"; then
  skip "a tolvex package is already installed here; not replacing it"
fi

rm -rf "$build_dir/packages"
(cd "$build_dir" && cpack -G DEB >/dev/null)
deb=$(ls "$build_dir"/packages/tolvex_*.deb)
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
echo "depends: $(dpkg-deb -f "$deb" Depends)"

work=$(mktemp -d)
cleanup() {
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true
  as_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q tolvex >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' TERM INT

as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$deb" >/dev/null
dpkg -L tolvex | sort >"$work/files"

desktop-file-validate /usr/share/applications/org.tolvex.Tolvex.desktop
appstreamcli validate --no-net --pedantic /usr/share/metainfo/org.tolvex.Tolvex.metainfo.xml >/dev/null ||
  appstreamcli validate --no-net /usr/share/metainfo/org.tolvex.Tolvex.metainfo.xml
for command in tolvex tolvex-accounts tolvex-check-service; do
  [ -x "/usr/bin/$command" ] || { echo "missing /usr/bin/$command"; exit 1; }
  man -w "$command" >/dev/null
done

# The installed program, on a fresh profile.
XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache /usr/bin/tolvex 2>"$work/stderr" &
pid=$!

# The Login view: its blue-to-purple gradient at the window's corner and the white card in
# the middle.
near() { # near "r,g,b" "r,g,b": every channel within 12
  local IFS=,; read -r a b c <<<"$1"; read -r x y z <<<"$2"
  [ $(( (a-x)*(a-x) < 144 && (b-y)*(b-y) < 144 && (c-z)*(c-z) < 144 )) -eq 1 ]
}
# A pixel of the last screenshot of the whole screen, as "r,g,b".
colour_at() {
  convert "$work/shot.png" -crop "1x1+$1+$2" -format '%[fx:int(255*r+.5)],%[fx:int(255*g+.5)],%[fx:int(255*b+.5)]' info:
}
seen=
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || { echo "the installed program exited"; cat "$work/stderr"; exit 1; }
  sleep 0.2
  # Found by its WM_CLASS, which must name the desktop entry's StartupWMClass.
  window=$(xwininfo -root -tree | awk '/"Tolvex": \("org.tolvex.Tolvex" "org.tolvex.Tolvex"\)/ {print $1; exit}')
  [ -n "$window" ] || continue
  info=$(xwininfo -id "$window" 2>/dev/null) || continue
  grep -q "Map State: IsViewable" <<<"$info" || continue
  # The screen, not the window: grabbing a single window can wait forever on one that
  # is being mapped.
  timeout 10 import -silent -window root "$work/shot.png" 2>/dev/null || continue
  x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
  y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
  width=$(awk '/Width:/ {print $2}' <<<"$info")
  height=$(awk '/Height:/ {print $2}' <<<"$info")
  corner=$(colour_at $((x + 2)) $((y + 2)))
  centre=$(colour_at $((x + width / 2)) $((y + height / 2)))
  if near "$corner" "59,130,246" && near "$centre" "255,255,255"; then seen=1; break; fi
done
[ -n "$seen" ] || { echo "no Login view on screen (corner ${corner:-?}, centre ${centre:-?})"; exit 1; }
echo "the installed program shows the Login view"

"$close_window" Tolvex
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { echo "the installed program did not close"; exit 1; }
wait "$pid"
pid=
[ -d "$work/data/org.tolvex.Tolvex" ] || { echo "the program kept no profile"; exit 1; }

as_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q tolvex >/dev/null
left=0
while read -r file; do
  if [ -e "$file" ] && [ ! -d "$file" ]; then echo "left behind: $file"; left=1; fi
done <"$work/files"
[ $left -eq 0 ] || exit 1
[ -d "$work/data/org.tolvex.Tolvex" ] || { echo "removing the package removed user data"; exit 1; }
echo "package removed cleanly; user data kept"
