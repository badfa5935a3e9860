# Shared by scripts/run and scripts/test: package installation and the build.
# Sourced, not run.

TELSO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# Jobs for builds and test runs: every processor unless TELSO_JOBS says how
# many (on a machine shared with other builds, say).
TELSO_JOBS="${TELSO_JOBS:-$(nproc)}"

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
  desktop-file-utils shared-mime-info libglib2.0-bin dpkg-dev  # the menu entry, file type and package (scripts/package)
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
  # wine draws no text at all without fonts; its "Arial" is Liberation Sans
  fonts-liberation
  nsis zip
  xvfb xauth xdotool openbox locales imagemagick python3 ghostscript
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

# telso_preset_build <preset> [build options...]: configures and builds with
# CMakePresets.json, e.g. telso_preset_build bench --target telso-oc-cli.
telso_preset_build() {
  local preset="$1"; shift
  (cd "$TELSO_ROOT" && cmake --preset "$preset" && cmake --build --preset "$preset" --parallel "$TELSO_JOBS" "$@")
}

# The libFuzzer targets of fuzz/, built with clang (AddressSanitizer,
# UndefinedBehaviorSanitizer, LeakSanitizer) into build-fuzz/.
TELSO_FUZZERS=(analysis bmp reduction)

telso_build_fuzzers() {
  telso_preset_build fuzz --target telso-fuzzers
}

# What every run of a fuzz target is given, in scripts/test and scripts/fuzz
# alike: 10 seconds for each input, so that a hang is a finding, and a
# bound on memory, so that a runaway allocation is one too.
TELSO_FUZZ_OPTIONS=(-timeout=10 -rss_limit_mb=2048)

# telso_fuzz <name> <corpus> <artifact-prefix> <libFuzzer options...>
# Runs fuzz/<name> over the inputs in <corpus> (created if needed, and where
# the new inputs it finds go) and its seeds in fuzz/corpus/<name>; a failing
# input is written to <artifact-prefix> followed by its digest.
telso_fuzz() {
  local name="$1" corpus="$2" prefix="$3"; shift 3
  mkdir -p "$corpus"
  "$TELSO_ROOT/build-fuzz/bin/telso-fuzz-$name" "${TELSO_FUZZ_OPTIONS[@]}" -artifact_prefix="$prefix" "$@" \
    "$corpus" "$TELSO_ROOT/fuzz/corpus/$name"
}

# telso_run_fuzzer <name> <libFuzzer options...>
# telso_fuzz with the inputs it found before (kept in build-fuzz/corpus/<name>);
# a failing input goes to build-fuzz/findings/.
telso_run_fuzzer() {
  local name="$1"; shift
  mkdir -p "$TELSO_ROOT/build-fuzz/findings"
  telso_fuzz "$name" "$TELSO_ROOT/build-fuzz/corpus/$name" "$TELSO_ROOT/build-fuzz/findings/$name-" \
    -print_final_stats=1 "$@"
}

# What scripts/bench needs besides: the peers it is measured against.
TELSO_BENCH_PACKAGES=(time libgif-dev libcgif-dev imagemagick python3-pil)
