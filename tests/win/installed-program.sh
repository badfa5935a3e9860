#!/usr/bin/env bash
# The Windows window as a user meets it, under wine on a private X display
# with openbox: the setup program installed silently, the installed program
# driven by keys and the mouse (xdotool), its files compared with the
# command-line tool's, then the uninstaller.
#
# Usage: tests/win/installed-program.sh BUILD-FOLDER (build-windows/, with
# TELSO.OC.An-setup.exe and tests/window-probe.exe)
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/wine.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/telso-win-e2e.XXXXXX")
cleanup() {
  telso_wine_stop
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

telso_wine_start "$work"
probe="$build/tests/window-probe.exe"
# The window's tests that need a display.
if telso_wine "$build/tests/telso_win_tests.exe" --gtest_brief=1 >"$work/gtest.log" 2>&1 &&
  ! grep -q SKIPPED "$work/gtest.log"; then
  pass "the window's own tests on a display"
else
  fail "the window's own tests: $(grep -v "^\[" "$work/gtest.log" | head -20)"
fi

# A printer that writes PostScript into a file: wine's driver, with the paper
# sizes of ghostscript's PDF printer description.
ppd=$(ls /usr/share/ghostscript/*/lib/ghostpdf.ppd 2>/dev/null | head -1)
drivers="$WINEPREFIX/drive_c/windows/system32/spool/drivers/x64/3"
mkdir -p "$drivers"
cp "$ppd" "$drivers/telso-test.ppd"
telso_wine "$probe" add-file-printer "TELSO test printer" telso-test.ppd
form='TELSO - Методика "Оперативный счет"'

# Silent install, per user.
telso_wine "$build/TELSO.OC.An-setup.exe" /S
localAppData=$(telso_wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
installWin="$localAppData\\Programs\\TELSO.OC.An"
install=$(winepath -u "$installWin" 2>/dev/null)
for part in telso-oc.exe telso-oc-cli.exe Uninstall.exe Data Results; do
  [ -e "$install/$part" ] || fail "the setup program did not install $part"
done
[ -e "$install/telso-oc.exe" ] || exit 1
pass "silent install into $installWin"
shortcut=$(find "$WINEPREFIX/drive_c/users" -path '*Start Menu/Programs/TELSO.OC.An.lnk' | head -1)
[ -n "$shortcut" ] && pass "Start-menu shortcut" || fail "no Start-menu shortcut"

cli="$install/telso-oc-cli.exe"
telso_wine "$cli" samples "$installWin\\Data" >/dev/null
record=OC-2026-0002.txt
recordWin="$installWin\\Data\\$record"
telso_wine "$cli" report "$recordWin" >"$work/report.txt"
telso_wine "$cli" analyse --json "$recordWin" >"$work/analysis.json"
tag=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["record_tag"])' "$work/analysis.json")

# Start of the installed program to its window on the screen.
started=$(date +%s%N)
(cd "$install" && timeout 300 wine "$installWin\\telso-oc.exe" >/dev/null 2>&1 &)
window=$(telso_wait_window "$form" 30)
echo "measured: start to window $(( ($(date +%s%N) - started) / 1000000 )) ms"
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true

# Data stays disabled until the About box's OK.
xdotool key alt+d
if telso_wait_window 'Данные по методике "Оперативный счет"' 2 >/dev/null 2>&1; then
  fail "Data opened its dialog before the About box's OK"
  xdotool key Escape
else
  pass "Data disabled at start"
fi

# Alt+Space opens the system menu; its last item is «О программе».
xdotool key alt+space
sleep 0.3
xdotool key Up Return
if telso_wait_window 'О программе' 10 >/dev/null; then
  pass "«О программе» from the system menu"
  xdotool key Return
  telso_wait_gone 'О программе' 10 || fail "Enter did not close the About box"
else
  fail "no About box from Alt+Space"
fi

# A record that fails: the error box captioned "TELSO.OC.An" with the
# message, its full stop, the likely cause and the file; the program goes on.
: >"$install/Data/empty.txt"
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
xdotool key alt+d
if telso_wait_window 'Данные по методике "Оперативный счет"' 10 >/dev/null; then
  sleep 0.3
  xdotool type --delay 10 "$installWin\\Data\\empty.txt"
  xdotool key Return
  if telso_wait_window 'TELSO.OC.An' 10 >/dev/null; then
    message=$(telso_wine "$probe" message 'TELSO.OC.An' | tr -d '\r')
    expected="'' is not a valid floating point value."$'\n\n'"Файл пуст."$'\n'"Файл: $installWin\\Data\\empty.txt"
    [ "$message" = "$expected" ] && pass "the error box shows the message, the cause and the file" ||
      fail "the error box says «$message»"
    xdotool key Return
    telso_wait_gone 'TELSO.OC.An' 10 || fail "Enter did not close the error box"
  else
    fail "no error box for an empty record"
  fi
else
  fail "Data did not open its dialog for the failing record"
fi
rm -f "$install/Data/empty.txt"

# Data: the Russian dialog, a sample typed by name.
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
xdotool key alt+d
if telso_wait_window 'Данные по методике "Оперативный счет"' 10 >/dev/null; then
  pass "Data opens «Данные по методике \"Оперативный счет\"»"
  sleep 0.3
  xdotool type --delay 10 "$recordWin"
  (telso_wine "$probe" wait-visible "$form" TChart 20 >"$work/chart-shown" || true) &
  waiter=$!
  sleep 0.2
  pressed=$(( $(date +%s%N) / 1000000 ))
  xdotool key Return
  wait "$waiter"
  if [ -s "$work/chart-shown" ]; then
    echo "measured: Enter in the dialog to chart shown $(( $(cat "$work/chart-shown" | tr -d '\r') - pressed )) ms"
  fi
else
  fail "Data did not open its dialog"
fi

# The report in the memo is the command-line tool's.
iconv -f CP1251 -t UTF-8 "$work/report.txt" | python3 -c 'import sys; sys.stdout.write(sys.stdin.read()[:-2])' \
  >"$work/report-utf8.txt"
telso_wine "$probe" text "$form" Edit >"$work/memo.txt" || true
cmp -s "$work/memo.txt" "$work/report-utf8.txt" && pass "the memo holds the report" ||
  fail "the memo differs from the report ($(diff "$work/memo.txt" "$work/report-utf8.txt" | head -3))"

# Hovering a red and a green marker writes their labels into the bottom axis title.
sleep 0.3
import -window root -depth 8 "ppm:$work/screen.ppm"
label() { python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(next(p["label"] for p in d["points"] if p["colour"] == sys.argv[2]))' "$work/analysis.json" "$1"; }
for colour in red:ff0000 green:008000; do
  name=${colour%%:*}
  at=$(python3 "$here/screen.py" markers "$work/screen.ppm" "${colour#*:}" | head -1)
  if [ -z "$at" ]; then
    fail "no $name marker on the screen"
    continue
  fi
  xdotool mousemove $at
  expected=$(label "$name")
  if telso_wine "$probe" wait-text "$form" TChart "$expected" 10; then
    pass "hovering the $name point shows «$expected»"
  else
    fail "hovering the $name point did not show «$expected»"
  fi
done
# Away from the chart, so that neither the pointer nor its tooltip lies over it.
xdotool mousemove 640 1000
sleep 0.2

# Without the Results folder a Save command shows no dialog in another
# folder: it reports the proposed file as one that cannot be created.
mv "$install/Results" "$install/Results.away"
xdotool key alt+s a
if telso_wait_window 'TELSO.OC.An' 10 >/dev/null; then
  message=$(telso_wine "$probe" message 'TELSO.OC.An' | tr -d '\r')
  expected="Cannot create file $installWin\\Results\\$tag OC.txt."
  [ "$message" = "$expected" ] && pass "without Results, Save > Analysis says the file cannot be created" ||
    fail "without Results, the error box says «$message»"
  xdotool key Return
  telso_wait_gone 'TELSO.OC.An' 10 || fail "Enter did not close the error box"
else
  fail "without Results, Save > Analysis showed no error"
fi
telso_wait_window 'Запись результатов анализа в txt.файл' 1 >/dev/null 2>&1 &&
  fail "without Results, Save > Analysis opened its dialog"
mv "$install/Results.away" "$install/Results"
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true

# Save > Analysis: the proposed name accepted; the bytes are the report's.
xdotool key alt+s a
if telso_wait_window 'Запись результатов анализа в txt.файл' 10 >/dev/null; then
  sleep 0.3
  xdotool key Return
  saved="$install/Results/$tag OC.txt"
  if telso_wait_file "$saved" 10 && cmp -s "$saved" "$work/report.txt"; then
    pass "Save > Analysis wrote the report's bytes"
  else
    fail "Save > Analysis: $saved missing or different"
  fi
  telso_wine "$probe" hidden "$installWin\\Results\\$tag OC.txt" && fail "the saved report is hidden" ||
    pass "the saved report is not hidden"
else
  fail "Save > Analysis did not open its dialog"
fi

# Save > Chart: the GIF holds the chart's screen pixels.
xdotool key alt+s c
if telso_wait_window 'Запись времени ответов в gif-файл' 10 >/dev/null; then
  sleep 0.3
  xdotool key Return
  gif="$install/Results/$tag OC.gif"
  if telso_wait_file "$gif" 10; then
    sleep 0.3
    import -window root -depth 8 "ppm:$work/screen2.ppm"
    convert "$gif" -depth 8 "ppm:$work/chart.ppm"
    size=$(head -c 20 "$work/chart.ppm" | sed -n 2p)
    if python3 "$here/screen.py" find "$work/screen2.ppm" "$work/chart.ppm" >/dev/null; then
      pass "Save > Chart's GIF ($size) equals the chart's pixels on the screen"
    else
      fail "Save > Chart's GIF ($size) is not the chart on the screen"
    fi
    telso_wine "$probe" hidden "$installWin\\Results\\$tag OC.gif" && fail "the saved chart is hidden" ||
      pass "the saved chart is not hidden"
  else
    fail "Save > Chart wrote no $gif"
  fi
else
  fail "Save > Chart did not open its dialog"
fi

# Печать… (Ctrl+P): the protocol page on the file printer, which asks for
# the file's name; the page has the chart's colours.
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
xdotool key ctrl+p
if telso_wait_window 'Печать' 10 >/dev/null; then
  sleep 0.3
  xdotool key Return
  printed="$work/protocol.ps"
  if telso_wait_window 'Печать в файл' 10 >/dev/null; then
    sleep 0.3
    xdotool type --delay 10 "$(winepath -w "$printed" 2>/dev/null)"
    xdotool key Return
  fi
  if telso_wait_file "$printed" 15 && telso_wait_gone 'Печать в файл' 10 && sleep 0.5 &&
    timeout 60 gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r100 -sOutputFile="$work/page.ppm" "$printed"; then
    # Markers (red, green), the mean and the titles (blue), the bands (dark purple).
    python3 "$here/screen.py" colours "$work/page.ppm" ff0000 008000 0000ff 400040 &&
      pass "Печать… gives a page with the chart's colours" || {
      fail "the printed page lacks the chart's colours (kept as $build/e2e-printed-page.ppm)"
      cp "$work/page.ppm" "$build/e2e-printed-page.ppm"
    }
  else
    fail "Печать… printed nothing (the screen kept as $build/e2e-print-failure.png)"
    import -window root "$build/e2e-print-failure.png" || true
  fi
else
  fail "Ctrl+P did not open the print dialog"
fi

# «Обзор»: the first file of the list opened by Enter, then the next and the
# previous one by Ctrl+PgDown and Ctrl+PgUp in the main window, then the
# next to last record again from the recent records.
plain_report() {
  telso_wine "$cli" report "$installWin\\Data\\$1" | iconv -f CP1251 -t UTF-8 |
    python3 -c 'import sys; sys.stdout.write(sys.stdin.read()[:-2])'
}
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
xdotool key ctrl+o
if overview=$(telso_wait_window 'Обзор данных' 10); then
  xdotool windowactivate --sync "$overview" >/dev/null 2>&1 || true
  xdotool key Home Return
  telso_wine "$probe" wait-text "$form" Edit "$(plain_report OC-2026-0001.txt)" 10 &&
    pass "«Обзор»: Enter opens the first file" || fail "«Обзор»: Enter did not open the first file"
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  for step in "ctrl+Next OC-2026-0002.txt" "ctrl+Prior OC-2026-0001.txt"; do
    set -- $step
    xdotool key "$1"
    telso_wine "$probe" wait-text "$form" Edit "$(plain_report "$2")" 10 &&
      pass "$1 opens $2" || fail "$1 did not open $2"
  done
  # «Недавние записи», the fourth entry of the menu bar: its second item is
  # the record opened before the last one.
  xdotool key F10 Right Right Right Down 2
  telso_wine "$probe" wait-text "$form" Edit "$(plain_report OC-2026-0002.txt)" 10 &&
    pass "«Недавние записи» reopens OC-2026-0002.txt" || fail "«Недавние записи» did not reopen OC-2026-0002.txt"
else
  fail "Ctrl+O did not open «Обзор данных»"
fi

xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
xdotool key alt+F4
telso_wait_gone "$form" 10 || fail "Alt+F4 did not close the window"

# "Open with": the registered command, run as the shell would run it.
command=$(telso_wine reg query 'HKCU\Software\Classes\Applications\telso-oc.exe\shell\open\command' /ve 2>/dev/null |
  tr -d '\r' | LC_ALL=C sed -n 's/^[^"]*REG_SZ[^"]*//p')
case "$command" in
  "\"$installWin\\telso-oc.exe\" \"%1\"") pass "open command registered" ;;
  *) fail "open command is «$command»" ;;
esac
other=OC-2026-0004.cry
telso_wine "$cli" report "$installWin\\Data\\$other" | iconv -f CP1251 -t UTF-8 |
  python3 -c 'import sys; sys.stdout.write(sys.stdin.read()[:-2])' >"$work/other.txt"
(cd "$install" && timeout 300 wine "$installWin\\telso-oc.exe" "$installWin\\Data\\$other" >/dev/null 2>&1 &)
if telso_wait_window 'О программе' 30 >/dev/null; then
  xdotool key Return
  if telso_wine "$probe" wait-text "$form" Edit "$(cat "$work/other.txt")" 10; then
    pass "a file handed over on the command line opens after OK"
  else
    fail "the file handed over did not open"
  fi
else
  fail "no About box for a file handed over"
fi
window=$(telso_wait_window "$form" 10) && xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
xdotool key alt+F4
telso_wait_gone "$form" 10 || fail "Alt+F4 did not close the second window"
# The uninstaller cannot remove a program that still runs.
end=$(( $(date +%s) + 20 ))
while pgrep -f 'TELSO.OC.An.telso-oc.exe' >/dev/null && [ "$(date +%s)" -lt "$end" ]; do sleep 0.1; done

# Uninstall: the programs go, the user's records and results stay.
telso_wine "$install/Uninstall.exe" /S
end=$(( $(date +%s) + 30 ))
while [ -e "$install/telso-oc.exe" ] && [ "$(date +%s)" -lt "$end" ]; do sleep 0.1; done
[ ! -e "$install/telso-oc.exe" ] && [ ! -e "$install/telso-oc-cli.exe" ] && pass "uninstalled" ||
  fail "the uninstaller left the programs"
[ -e "$install/Data/$record" ] && [ -e "$install/Results/$tag OC.txt" ] && pass "Data and Results kept" ||
  fail "the uninstaller removed the user's files"
if telso_wine reg query 'HKCU\Software\Classes\Applications\telso-oc.exe' >/dev/null 2>&1; then
  fail "the uninstaller left the open command"
fi

if [ "$failures" -ne 0 ]; then
  echo "Windows window end to end: $failures check(s) failed." >&2
  exit 1
fi
echo "Windows window end to end: every check passed."
