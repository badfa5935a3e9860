# Shared by scripts/run and scripts/test: package installation and the build.
# Sourced, not run.

TELSO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# Every Debian package the build, the tests and the window need.
TELSO_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  libgif-dev poppler-utils
  fonts-liberation fontconfig libfontconfig-dev
  xvfb xauth xdotool x11-utils openbox
  qt6-translations-l10n
  clang libclang-rt-14-dev
  clang-format-14 clang-tidy-14
)

# What scripts/bench-inprocess needs beyond these: the peers it runs beside
# our encoder (giflib is above) and the table's formatting.
TELSO_INPROCESS_BENCH_PACKAGES=(libcgif-dev python3)

# The Windows programs (scripts/windows): mingw-w64 cross compiler, wine to
# run them, nsis and zip for the packages, and for the end-to-end run of the
# window a private X display with openbox, xdotool, a Russian locale built
# without root, fonts, ImageMagick for screen pictures, ghostscript for
# printed pages and python3.
# scripts/test runs that stage only where these can be installed.
TELSO_WINDOWS_PACKAGES=(
  mingw-w64 g++-mingw-w64-x86-64-posix wine64 wine
  nsis zip
  xvfb xauth xdotool openbox locales fonts-liberation imagemagick python3 ghostscript
)

# telso_missing_packages [package...]: those of the list (default
# TELSO_PACKAGES) that are not installed.
telso_missing_packages() {
  local p missing=()
  [ $# -gt 0 ] || set -- "${TELSO_PACKAGES[@]}"
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  echo "${missing[@]}"
}

# Installs what is missing through apt-get, as root or with sudo. Without
# either, prints the exact command to run and stops.
telso_install_packages() {
  telso_try_install_packages "${TELSO_PACKAGES[@]}" || exit 1
}

# telso_try_install_packages <package...>: installs those that are missing;
# returns non-zero (after saying why) when they cannot be installed.
telso_try_install_packages() {
  local missing
  missing="$(telso_missing_packages "$@")"
  [ -z "$missing" ] && return 0
  echo "Installing missing packages: $missing"
  local apt=(env DEBIAN_FRONTEND=noninteractive apt-get)
  if [ "$(id -u)" -eq 0 ]; then
    "${apt[@]}" update && "${apt[@]}" install -y --no-install-recommends $missing
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    sudo "${apt[@]}" update && sudo "${apt[@]}" install -y --no-install-recommends $missing
  else
    echo "These packages are missing and cannot be installed without root rights. Run:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends $missing" >&2
    return 1
  fi
}

# The project's own C++ sources (tracked or new, never ignored build
# folders), relative to TELSO_ROOT, NUL-separated, in a fixed order.
telso_cxx_sources() {
  if git -C "$TELSO_ROOT" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$TELSO_ROOT" ls-files -z --cached --others --exclude-standard -- \
      '*.cpp' '*.h' '*.hpp' '*.cc' '*.inc' | LC_ALL=C sort -z -u |
      while IFS= read -r -d '' f; do [ -f "$TELSO_ROOT/$f" ] && printf '%s\0' "$f"; done
  else
    (cd "$TELSO_ROOT" && find . \( -path './build' -o -path './build-*' -o -path './.git' \) -prune -o \
      -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' -o -name '*.inc' \) -printf '%P\0' |
      LC_ALL=C sort -z)
  fi
}

# telso_preset_build <preset>: configures and builds with CMakePresets.json,
# on TELSO_JOBS jobs (default: every core).
telso_preset_build() {
  (cd "$TELSO_ROOT" && cmake --preset "$1" && cmake --build --preset "$1" --parallel "${TELSO_JOBS:-$(nproc)}")
}

# telso_build <build-dir> [cmake options...]
telso_build() {
  local dir="$1"; shift
  cmake -S "$TELSO_ROOT" -B "$TELSO_ROOT/$dir" -G Ninja "$@"
  cmake --build "$TELSO_ROOT/$dir" --parallel "$(nproc)"
}

# The libFuzzer targets of fuzz/, built with clang (AddressSanitizer,
# UndefinedBehaviorSanitizer, LeakSanitizer) into build-fuzz/.
TELSO_FUZZERS=(analysis bmp reduction)

telso_build_fuzzers() {
  (cd "$TELSO_ROOT" && cmake --preset fuzz &&
    cmake --build --preset fuzz --parallel "$(nproc)" --target telso-fuzzers)
}

# telso_run_fuzzer <name> <libFuzzer options...>
# Runs fuzz/<name> over its seeds and the inputs it found before (kept in
# build-fuzz/corpus/<name>); a failing input is written to
# build-fuzz/findings/. Each input has 10 seconds, so a hang is a finding.
telso_run_fuzzer() {
  local name="$1"; shift
  local corpus="$TELSO_ROOT/build-fuzz/corpus/$name" findings="$TELSO_ROOT/build-fuzz/findings"
  mkdir -p "$corpus" "$findings"
  "$TELSO_ROOT/build-fuzz/bin/telso-fuzz-$name" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/$name-" -print_final_stats=1 "$@" "$corpus" "$TELSO_ROOT/fuzz/corpus/$name"
}

# What scripts/bench needs besides: the peers it is measured against.
TELSO_BENCH_PACKAGES=(time libgif-dev libcgif-dev imagemagick python3-pil)
