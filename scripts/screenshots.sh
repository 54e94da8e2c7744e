#!/usr/bin/env bash
# Screenshots of the real application as a user meets it: every view (lenses, families as bars,
# pie and donut, years by vendor, camera and lens), each with the inspector, the sidebar, the
# settings window and the help window, at 900×600, 1100×700 and 1600×1000, light and dark,
# English and French, on the fixture photos; then the same windows under a desktop's own dark
# colours (KDE's Breeze Dark) with the appearance following the system. Runs under its own Xvfb with openbox (for the window
# frames), drives the application with xdotool and takes the pictures with ImageMagick's `import`.
#
#   scripts/screenshots.sh [path/to/kestrana] [output folder] [photo folder]
#
# The first run scans the photo folder through "Choose Library…" and saves the scan; every
# other run opens that document with the settings it needs written beforehand, as a user's
# earlier session would have left them. The pictures are not part of the repository.
# KESTRANA_SCREENSHOT_SECTIONS picks some of "views windows dark-desktop" (all by default).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
app=$(realpath "${1:-$root/build/release/app/kestrana}")
out=${2:-/tmp/kestrana-screenshots}
media=${3:-$root/../shared/fixtures/media}
[ -d "$media" ] || media=/work/shared/fixtures/media
media=$(realpath "$media")
display=:${KESTRANA_SCREENSHOT_DISPLAY:-97}
sections=" ${KESTRANA_SCREENSHOT_SECTIONS:-views windows dark-desktop} "

[ -x "$app" ] || { echo "no application at $app; build it first" >&2; exit 1; }
work=$(mktemp -d)
mkdir -p "$out"
document=$work/Fixtures.kestrana

Xvfb "$display" -screen 0 1920x1200x24 -nolisten tcp &
xvfb=$!
export DISPLAY=$display
sleep 0.5
kill -0 "$xvfb" 2>/dev/null || {
  echo "display $display is taken; choose another with KESTRANA_SCREENSHOT_DISPLAY" >&2
  exit 1
}
for _ in $(seq 50); do
  xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.2
done
openbox &
wm=$!
# A window mapped while the window manager is still taking the screen over is never shown.
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
app_pid=
# Variables of the desktop session the application is started in, beyond the usual ones.
desktop_env=()

cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  kill "$wm" "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Settings of one run: the appearance, the chart style, grouped cameras and, once the
# document exists, its window restored with the given view and inspector.
write_settings() { # config appearance chartStyle viewMode showInspector
  mkdir -p "$1/zelmor"
  {
    echo "[General]"
    echo "appearance=$2"
    echo "chartStyle=$3"
    echo "groupCamerasByVendor=true"
    echo "yearsStackBy=cameras"
    if [ -e "$document" ]; then
      echo "[openWindows]"
      echo "1\\path=$document"
      echo "1\\viewMode=$4"
      echo "1\\showInspector=$5"
      echo "1\\selectedCamera=__all_cameras__"
      echo "size=1"
    fi
  } >"$1/zelmor/Kestrana.conf"
}

start_app() { # config language
  local locale=en_US.UTF-8
  [ "$2" = fr ] && locale=fr_FR.UTF-8
  # Its own runtime and temporary folders: a Kestrana already running elsewhere would otherwise
  # take the launch over.
  mkdir -p -m 0700 "$work/runtime"
  env "${desktop_env[@]}" XDG_RUNTIME_DIR=$work/runtime TMPDIR=$work XDG_CONFIG_HOME=$1 LANG=$locale \
    LANGUAGE=$2 LC_ALL=$locale QT_QPA_PLATFORM=xcb "$app" >"$work/app.log" 2>&1 &
  app_pid=$!
  window=$(wait_for_window)
}

# A visible window of the application that is not among the given ones, once there is one.
wait_for_window() { # [windows already there]
  local found=
  for _ in $(seq 300); do
    kill -0 "$app_pid" 2>/dev/null || { cat "$work/app.log" >&2; exit 1; }
    found=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | grep -vxF -e "${1:-none}" | tail -1 || true)
    [ -n "$found" ] && break
    sleep 0.2
  done
  [ -n "$found" ] || { echo "no window appeared" >&2; cat "$work/app.log" >&2; exit 1; }
  sleep 1
  echo "$found"
}

stop_app() {
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=
}

# Resizes the front window to a size and waits for it to settle.
size_window() { # width height
  xdotool windowsize --sync "$window" "$1" "$2" 2>/dev/null || xdotool windowsize "$window" "$1" "$2"
  xdotool windowmove "$window" 40 40
  sleep 0.8
}

shoot() { # window name
  sleep 0.5
  import -window "$1" -frame "$out/$2.png"
  echo "$out/$2.png"
}

# A click at a point of the front window's content.
click() { # x y
  xdotool mousemove --window "$window" "$1" "$2" click 1
  sleep 0.4
}

# Keys go to the front window as typed ones; windows ignore keys sent to them from outside.
key() {
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  xdotool key --clearmodifiers "$@"
  sleep 0.4
}

type_path() { # text
  xdotool type --delay 20 "$1"
  sleep 0.3
}

# The first run: choose the photo folder, let the scan end, save the scan as a document.
make_document() {
  local config=$work/config-scan
  write_settings "$config" light bar lenses false
  start_app "$config" en
  key ctrl+shift+o
  sleep 1
  type_path "$media"
  key Return
  sleep 8
  key ctrl+shift+s
  sleep 1
  type_path "$document"
  key Return
  sleep 2
  stop_app
  [ -e "$document" ] || { echo "could not save the scan of $media" >&2; exit 1; }
}

run_combination() { # language appearance width height
  local lang=$1 look=$2 w=$3 h=$4 tag="$1-$2-$3x$4" config=$work/config-$1-$2-$3
  for view in lenses families years; do
    write_settings "$config" "$look" bar "$view" false
    start_app "$config" "$lang"
    size_window "$w" "$h"
    shoot "$window" "$tag-$view"
    if [ "$view" = years ]; then
      # Down the sidebar: the first vendor (its cameras), then its first camera (its lenses).
      click 60 97
      key Down
      shoot "$window" "$tag-years-by-camera"
      key Down
      shoot "$window" "$tag-years-by-lens"
    fi
    # The inspector on the first row of the view's table, which sits at the bottom of every
    # view: a click there gives it the keyboard, Ctrl+Home selects its first row.
    key ctrl+alt+i
    click $(( w / 3 )) $(( h - 75 ))
    key ctrl+Home
    shoot "$window" "$tag-$view-inspector"
    stop_app
  done
  for style in pie donut; do
    write_settings "$config" "$look" "$style" families false
    start_app "$config" "$lang"
    size_window "$w" "$h"
    shoot "$window" "$tag-families-$style"
    # The inspector leaves the chart and its legend the narrowest room.
    key ctrl+alt+i
    shoot "$window" "$tag-families-$style-inspector"
    stop_app
  done
}

# The settings window's two tabs and the help window, once per language and appearance.
run_windows() { # language appearance
  local tag="$1-$2" config=$work/config-$1-$2-windows
  write_settings "$config" "$2" bar lenses false
  start_app "$config" "$1"
  key ctrl+comma
  local settings
  settings=$(wait_for_window "$window")
  shoot "$settings" "$tag-settings-general"
  xdotool mousemove --window "$settings" 110 30 click 1
  sleep 0.8
  shoot "$settings" "$tag-settings-charts"
  key F1
  local help
  help=$(wait_for_window "$(printf '%s\n' "$window" "$settings")")
  shoot "$help" "$tag-help"
  stop_app
}

# A KDE session with Breeze Dark: the colours Qt's platform theme hands every application.
write_dark_desktop() { # config
  mkdir -p "$1/share/config"
  cat >"$1/kdeglobals" <<'COLOURS'
[Colors:Button]
BackgroundNormal=49,54,59
ForegroundNormal=239,240,241
[Colors:Selection]
BackgroundNormal=61,174,233
ForegroundNormal=239,240,241
[Colors:Tooltip]
BackgroundNormal=49,54,59
ForegroundNormal=239,240,241
[Colors:View]
BackgroundAlternate=49,54,59
BackgroundNormal=35,38,41
ForegroundInactive=189,195,199
ForegroundLink=41,128,185
ForegroundNormal=239,240,241
ForegroundVisited=127,140,141
[Colors:Window]
BackgroundNormal=49,54,59
ForegroundInactive=189,195,199
ForegroundNormal=239,240,241
COLOURS
  cp "$1/kdeglobals" "$1/share/config/kdeglobals"
}

# The views (with the sidebar, the inspector and the donut's legend), a window with no library,
# the settings window and the help window, with the appearance "system" on a dark desktop.
run_dark_desktop() { # language
  local lang=$1 tag="$1-desktop-dark" config=$work/config-$1-desktop-dark
  desktop_env=(XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5 KDE_FULL_SESSION=true
    "KDEHOME=$config")
  write_dark_desktop "$config"
  for view in lenses families years; do
    write_settings "$config" system donut "$view" false
    start_app "$config" "$lang"
    size_window 1100 700
    key ctrl+alt+i
    click 366 625
    key ctrl+Home
    shoot "$window" "$tag-$view"
    stop_app
  done
  printf '[General]\nappearance=system\n' >"$config/zelmor/Kestrana.conf"
  start_app "$config" "$lang"
  size_window 900 600
  shoot "$window" "$tag-no-library"
  stop_app
  write_dark_desktop "$work/config-$lang-system-windows"
  run_windows "$lang" system
  desktop_env=()
}

[ -e "$document" ] || make_document
for lang in en fr; do
  case $sections in *" views "* | *" windows "*)
    for look in light dark; do
      case $sections in *" views "*)
        for size in 900x600 1100x700 1600x1000; do
          run_combination "$lang" "$look" "${size%x*}" "${size#*x}"
        done
        ;;
      esac
      case $sections in *" windows "*) run_windows "$lang" "$look" ;; esac
    done
    ;;
  esac
  case $sections in *" dark-desktop "*) run_dark_desktop "$lang" ;; esac
done
