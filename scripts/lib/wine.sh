# A private Windows desktop for tests: Xvfb on a display of its own, a fresh
# wine prefix in a temporary folder (fonts, Russian locale, font
# replacements) and openbox without its Alt+Space binding. Sourced, not run.
#
#   telso_wine_start DIR   sets DISPLAY, WINEPREFIX and the rest, starts the
#                          X server, the wine server and the window manager
#   telso_wine_stop        ends what telso_wine_start started (by process id)
#   telso_wine CMD...      runs a wine command under a time limit
#   telso_wait_window NAME [SECONDS]  waits for a visible window of that title

TELSO_WINE_TIMEOUT=${TELSO_WINE_TIMEOUT:-60}

telso_wine() {
  timeout "$TELSO_WINE_TIMEOUT" wine "$@"
}

telso_wait_window() {
  local name=$1 limit=${2:-20} end
  end=$(( $(date +%s%N) + limit * 1000000000 ))
  while [ "$(date +%s%N)" -lt "$end" ]; do
    if xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -1 | grep -q .; then
      xdotool search --onlyvisible --name "^$name\$" | head -1
      return 0
    fi
    sleep 0.05
  done
  echo "No window \"$name\" within $limit s" >&2
  return 1
}

# telso_wait_gone NAME [SECONDS]: until no visible window has that title.
telso_wait_gone() {
  local name=$1 limit=${2:-20} end
  end=$(( $(date +%s%N) + limit * 1000000000 ))
  while [ "$(date +%s%N)" -lt "$end" ]; do
    xdotool search --onlyvisible --name "^$name\$" >/dev/null 2>&1 || return 0
    sleep 0.05
  done
  echo "Window \"$name\" still there after $limit s" >&2
  return 1
}

# telso_wait_file FILE [SECONDS]
telso_wait_file() {
  local file=$1 limit=${2:-20} end
  end=$(( $(date +%s%N) + limit * 1000000000 ))
  while [ "$(date +%s%N)" -lt "$end" ]; do
    [ -s "$file" ] && return 0
    sleep 0.05
  done
  echo "No file $file within $limit s" >&2
  return 1
}

telso_wine_start() {
  local dir=$1
  mkdir -p "$dir/xdg/config" "$dir/xdg/data" "$dir/xdg/cache" "$dir/locale" "$dir/openbox"
  export WINEPREFIX="$dir/prefix" WINEDEBUG=-all
  export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
  export XDG_CONFIG_HOME="$dir/xdg/config" XDG_DATA_HOME="$dir/xdg/data" XDG_CACHE_HOME="$dir/xdg/cache"
  # Russian regional settings without root: a locale of our own.
  if [ ! -d "$dir/locale/ru_RU.UTF-8" ]; then
    localedef -i ru_RU -f UTF-8 "$dir/locale/ru_RU.UTF-8" >/dev/null 2>&1 || true
  fi
  export LOCPATH="$dir/locale" LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8

  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
  TELSO_XVFB_PID=$!
  local i
  for i in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(cat "$dir/display")"

  # openbox's own menu would take Alt+Space; the program's system menu gets it.
  sed -e '/<keybind key="A-space">/,/<\/keybind>/d' /etc/xdg/openbox/rc.xml >"$dir/openbox/rc.xml"
  openbox --config-file "$dir/openbox/rc.xml" >/dev/null 2>&1 &
  TELSO_OPENBOX_PID=$!

  mkdir -p "$WINEPREFIX"
  timeout 180 wineboot -i >/dev/null 2>&1
  wineserver -p >/dev/null 2>&1 || true
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  mkdir -p "$fonts"
  for f in /usr/share/fonts/truetype/liberation/*.ttf /usr/share/wine/fonts/*; do
    [ -e "$f" ] && ln -sf "$f" "$fonts/"
  done
  cat >"$dir/fonts.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Courier New"="Liberation Mono"
"Arial"="Liberation Sans"
"Times New Roman"="Liberation Serif"
"MS Sans Serif"="Liberation Sans"
"MS Shell Dlg"="Liberation Sans"
"Tahoma"="Liberation Sans"
REG
  telso_wine regedit /S "$dir/fonts.reg" >/dev/null 2>&1
}

telso_wine_stop() {
  [ -n "${WINEPREFIX:-}" ] && timeout 30 wineserver -k >/dev/null 2>&1 || true
  [ -n "${TELSO_OPENBOX_PID:-}" ] && kill "$TELSO_OPENBOX_PID" 2>/dev/null || true
  [ -n "${TELSO_XVFB_PID:-}" ] && kill "$TELSO_XVFB_PID" 2>/dev/null || true
  TELSO_OPENBOX_PID="" TELSO_XVFB_PID=""
}
