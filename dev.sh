#!/usr/bin/env bash
# One entry point for people and CI. Every command does its own set-up and is quick when all is
# already in place.
#   ./dev.sh run         build the window program and start it under Wine (a screenshot when headless)
#   ./dev.sh test        build all three targets, run the native tests and the Windows tests under Wine,
#                        make and check the release downloads (dist), then clang-tidy over the native build
#   ./dev.sh screenshot  start the window on a virtual display and save docs/screenshot.png, then
#                        split a large file in it and save docs/screenshot-splitting.png
#   ./dev.sh dist        make the Windows zip, the Debian package and the static Linux tarball, check
#                        them (tests/release/check-release.sh) and copy them into dist/
#   ./dev.sh sample      build, then split a generated sample stock list with vevidav-split
#   ./dev.sh bench       the throughput and memory benchmark against GNU split
#   ./dev.sh setup       only install what the others need
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD

# wine32:i386 runs the 32-bit build, the product; wine64 the 64-bit one. The Linux package needs
# help2man (its man page), dpkg-dev and file (CPack's dependency list), and its checks lintian,
# man-db and bash-completion. A CLI test loads pieces into sqlite3 through --filter.
PACKAGES=(cmake ninja-build g++ googletest libgtest-dev g++-mingw-w64-x86-64-posix
  g++-mingw-w64-i686-posix wine wine64 wine32:i386 fonts-wine fonts-wqy-microhei xvfb xdotool
  x11-utils imagemagick locales time zip unzip clang-tidy clang-format
  help2man dpkg-dev file lintian man-db bash-completion sqlite3)

# Each line tells the seconds since dev.sh started, so that a slow step shows in CI's log.
log() { printf '\033[1m== [%ss] %s\033[0m\n' "$SECONDS" "$*" >&2; }

# The step under way, named when dev.sh ends with a failure.
STEP=
step() { STEP=$*; log "$*"; }
fail() {
  printf '\033[1;31mdev.sh: %s\033[0m\n' "$*" >&2
  exit 1
}

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

setup_packages() {
  STEP="checking the packages"
  local missing=()
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    step "adding the i386 architecture (for wine32)"
    as_root dpkg --add-architecture i386 || fail "dpkg --add-architecture i386 failed"
  fi
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    step "installing ${missing[*]}"
    as_root apt-get update -q || fail "apt-get update failed"
    DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -q --no-install-recommends \
      "${missing[@]}" || fail "apt-get install ${missing[*]} failed"
  fi
  if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
    step "generating the zh_CN.UTF-8 locale"
    as_root sed -i 's/^# *zh_CN.UTF-8 UTF-8/zh_CN.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
    as_root locale-gen >/dev/null || fail "locale-gen failed"
  fi
}

# Wine with code page 936 (from the locale), a prefix of our own under build/, no crash dialogs.
wine_env() {
  export WINEPREFIX=$ROOT/build/wineprefix WINEARCH=win64 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
  export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
}

# A prefix made before wine32 was installed starts no program at all (kernel32.dll not found):
# one without syswow64, or without our marker, is made again from nothing.
setup_wine() {
  wine_env
  if [ -f "$WINEPREFIX/.vevidav-ready" ] && [ -d "$WINEPREFIX/drive_c/windows/syswow64" ]; then
    return 0
  fi
  step "creating the Wine prefix in build/wineprefix"
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  local status=0
  wineboot -i >/dev/null 2>&1 </dev/null || status=$?
  [ $status = 0 ] || fail "wineboot -i failed with status $status (is wine32:i386 installed?)"
  [ -d "$WINEPREFIX/drive_c/windows/syswow64" ] ||
    fail "the new Wine prefix has no drive_c/windows/syswow64: wine32:i386 is missing"
  # A virtual desktop: windows get a frame and caption without a window manager, closes are fast.
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1 </dev/null ||
    fail "could not set Wine's virtual desktop"
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1 </dev/null ||
    fail "could not set the virtual desktop's size"
  wineserver -w
  local marlett
  marlett=$(dpkg -L fonts-wine | grep -i 'marlett.ttf$' | head -n1)
  [ -n "$marlett" ] && cp "$marlett" "$WINEPREFIX/drive_c/windows/Fonts/"
  touch "$WINEPREFIX/.vevidav-ready"
}

XVFB_PID=
start_xvfb() {
  local n=90
  while [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ]; do n=$((n + 1)); done
  Xvfb :$n -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=:$n
  STEP="starting Xvfb on :$n"
  for _ in $(seq 100); do
    kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb :$n ended at once (is xvfb installed?)"
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "Xvfb :$n did not answer within 10 s"
}

WINESERVER_UP=
start_wineserver() {
  # A persistent server left by an earlier run that crashed would hold the prefix: end it first.
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  STEP="starting the wineserver"
  WINESERVER_UP=1
  wineserver -p || fail "wineserver -p failed"
  local status=0
  wine wineboot >/dev/null 2>&1 </dev/null || status=$?
  [ $status = 0 ] || fail "wine wineboot failed with status $status; the prefix may be broken (rm -rf build/wineprefix)"
}

cleanup() {
  local status=$?
  if [ -n "$WINESERVER_UP" ]; then wineserver -k 2>/dev/null || true; fi
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
  if [ $status != 0 ] && [ -n "$STEP" ]; then
    printf '\033[1;31mdev.sh: failed while %s (status %s)\033[0m\n' "$STEP" "$status" >&2
  fi
  exit $status
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Configures every time (quick), so that a changed preset is taken up, then builds `target` (all
# when empty) of each preset.
configure() {
  local preset=$1 output
  STEP="configuring $preset (cmake --preset $preset)"
  if ! output=$(cmake --preset "$preset" 2>&1); then
    printf '%s\n' "$output" >&2
    fail "cmake --preset $preset failed"
  fi
}
build() {
  local preset=$1 target=${2:-}
  configure "$preset"
  step "building $preset${target:+ ($target)}"
  cmake --build --preset "$preset" ${target:+--target "$target"} || fail "building $preset failed"
}
configure_and_build() {
  local preset
  for preset in "$@"; do build "$preset"; done
}

cmd_setup() { setup_packages; setup_wine; }

# clang-tidy (.clang-tidy) over our own sources as the native build compiles them: a finding fails
# the test command, as a compiler warning fails the build.
check_clang_tidy() {
  local status=0
  step "clang-tidy on the native build's sources"
  run-clang-tidy -p build/native -j "$(nproc)" -quiet "^$ROOT/(engine|cli|tests|tools)/" || status=1
  # The window and the shell are Windows-only: they are read as the 32-bit build compiles them,
  # clang taking MinGW's target and its compiler's own C++ header folders (which clang does not
  # find by itself).
  step "clang-tidy on the window's and the shell's sources (the win32 build's)"
  local args=(-extra-arg=--target=i686-w64-mingw32) dir
  while read -r dir; do
    args+=("-extra-arg=-isystem$dir")
  done < <(i686-w64-mingw32-g++-posix -xc++ -E -v - </dev/null 2>&1 |
    sed -n '/#include <...> search starts here:/,/End of search list./p' | sed '1d;$d' | grep '/include/c++')
  run-clang-tidy -p build/win32 -j "$(nproc)" -quiet "${args[@]}" "^$ROOT/(ui|shell)/" || status=1
  [ $status = 0 ] && return 0
  printf '\033[1;31mdev.sh: clang-tidy found problems (listed above)\033[0m\n' >&2
  return 1
}

# Every C++ source and test file as clang-format (.clang-format) writes it: an unformatted file fails
# the test command, as a warning fails the build.
check_format() {
  step "clang-format on every source and test file"
  local files=()
  mapfile -t files < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h')
  clang-format --dry-run -Werror "${files[@]}" && return 0
  printf '\033[1;31mdev.sh: unformatted files (listed above): clang-format -i them\033[0m\n' >&2
  return 1
}

# Each suite runs to its end whatever the others did; the status fails if any failed.
cmd_test() {
  setup_packages
  setup_wine
  local failed=()
  check_format || failed+=(clang-format)
  configure_and_build native win64 win32
  step "native tests"
  # The lock test runs the 32-bit splitter under Wine beside the Linux one.
  VEVIDAV_WIN32_SPLIT=$ROOT/build/win32/cli/vevidav-split.exe ctest --preset native -j2 ||
    failed+=(native)
  headless
  # The 32-bit build is the product; the 64-bit twin runs the same suite.
  local preset
  for preset in win32 win64; do
    step "Windows tests of $preset under Wine (display $DISPLAY)"
    ctest --preset "$preset" || failed+=("$preset")
  done
  # Every download is made and checked as a user gets it, so that a change that breaks one fails.
  step "the release downloads (./dev.sh dist)"
  "$ROOT/dev.sh" dist || failed+=(release)
  check_clang_tidy || failed+=(clang-tidy)
  STEP=
  if [ ${#failed[@]} = 0 ]; then
    log "all tests passed (native, win32, win64, the release downloads); clang-format and clang-tidy are clean"
    return 0
  fi
  printf '\033[1;31mdev.sh: tests failed in: %s\033[0m\n' "${failed[*]}" >&2
  return 1
}

cmd_sample() {
  setup_packages
  configure_and_build native-release
  local out=build/sample
  STEP="splitting the sample"
  mkdir -p "$out"
  build/native-release/tools/make-stocklist --lines 4321 --seed 7 > "$out/库存清单.txt"
  log "splitting build/sample/库存清单.txt into pieces of 1000 lines"
  build/native-release/cli/vevidav-split -n 1000 -d "$out" "$out/库存清单.txt"
}

VEVIDAV_TITLE='Vevidav byRedivez v20.04.23'
# The product: the 32-bit program.
VEVIDAV_EXE=build/win32/shell/Vevidav.exe

# Starts the window program (by default the built one) under Wine in the background; sets
# WINDOW_PID and WINDOW_ID.
WINDOW_PID=
WINDOW_ID=
start_window() {
  local exe=${1:-$VEVIDAV_EXE}
  STEP="starting $exe"
  wine "$exe" >/dev/null 2>&1 </dev/null &
  WINDOW_PID=$!
  for _ in $(seq 200); do
    WINDOW_ID=$(xdotool search --name "$VEVIDAV_TITLE" 2>/dev/null | head -n1 || true)
    [ -n "$WINDOW_ID" ] && break
    sleep 0.1
  done
  [ -n "$WINDOW_ID" ] || fail "the window of $exe did not appear within 20 s"
  sleep 1.5  # let it paint
}

# Closes the window with Escape, as a user would, and waits for the program to end.
stop_window() {
  xdotool key Escape 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$WINDOW_PID" 2>/dev/null || return 0; sleep 0.1; done
  kill "$WINDOW_PID" 2>/dev/null || true
}

# A headless display of our own with the wineserver running (the virtual desktop draws the frame).
headless() {
  start_xvfb
  start_wineserver
  # Start the virtual desktop now (wineboot does not) so that the program under test does not race
  # it (a black screen); it lives until the wineserver ends.
  STEP="starting Wine's virtual desktop"
  wine explorer /desktop=Default,1024x768 >/dev/null 2>&1 </dev/null &
  STEP="waiting for Wine's virtual desktop"
  for _ in $(seq 300); do
    xdotool search --name 'Wine desktop' >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "Wine's virtual desktop did not appear within 30 s"
}

cmd_run() {
  setup_packages
  setup_wine
  build win32 Vevidav
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    step "starting the 32-bit Vevidav.exe under Wine on $DISPLAY; close its window to end"
    wine "$VEVIDAV_EXE" >/dev/null 2>&1 </dev/null
    return
  fi
  log "no display: starting the 32-bit Vevidav.exe on a virtual one"
  headless
  start_window
  STEP="taking the screenshot"
  import -window "$WINDOW_ID" build/screenshot.png
  stop_window
  log "the window as it looked: $ROOT/build/screenshot.png"
}

cmd_screenshot() {
  setup_packages
  setup_wine
  build win32 Vevidav
  headless
  start_window
  mkdir -p docs
  STEP="taking the screenshot"
  import -window "$WINDOW_ID" docs/screenshot.png
  stop_window
  log "saved docs/screenshot.png"
  screenshot_splitting
}

# The window in the middle of a split of a 300 MB file, driven by keys as a user would: Tab Tab
# Space opens the file dialog, the name and Return pick the file, Shift+Tab Space presses 分割文本.
# The pieces go beside a copy of the program in C:\Vevidav of the Wine prefix (the path shown).
screenshot_splitting() {
  local dir=$WINEPREFIX/drive_c/Vevidav
  STEP="writing the file to split in $dir"
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "$VEVIDAV_EXE" "$dir/"
  # 库存 and the columns of a stock line, in code page 936 with CR LF.
  # (yes from a process substitution: its end by SIGPIPE is no pipeline failure.)
  head -c 300000000 >"$dir/stock.txt" < <(yes "$(printf \
    '\xbf\xe2\xb4\xe6\t100234\t\xc2\xdd\xcb\xa8\xb6\xa4 M6x20\t\xb8\xf6\t1200\t3.50\r')")
  start_window "$dir/Vevidav.exe"
  STEP="opening the file dialog and picking stock.txt"
  xdotool key Tab Tab space
  local dialog=
  for _ in $(seq 100); do
    dialog=$(xdotool search --name '^(Open|打开)$' 2>/dev/null | head -n1 || true)
    [ -n "$dialog" ] && break
    sleep 0.1
  done
  [ -n "$dialog" ] || fail "the open-file dialog did not appear within 10 s"
  sleep 0.5
  xdotool type stock.txt
  xdotool key Return
  sleep 1
  STEP="starting the split"
  xdotool key shift+Tab space
  sleep 2.5  # well into the split, which takes many seconds under Wine
  STEP="taking the screenshot of the split"
  import -window "$WINDOW_ID" docs/screenshot-splitting.png
  STEP="waiting for the end of the split"
  local box=
  for _ in $(seq 1200); do
    box=$(xdotool search --name "$(printf '\xe4\xbf\xa1\xe6\x81\xaf\xef\xbc\x9a')" 2>/dev/null | head -n1 || true)
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || fail "the split's message did not appear within 120 s"
  xdotool key Return
  sleep 0.5
  stop_window
  rm -rf "$dir"
  log "saved docs/screenshot-splitting.png"
}

# The downloads, made in build/release and copied into dist/ only once they pass
# tests/release/check-release.sh:
#   Vevidav-VERSION-win32.zip             the 32-bit programs stripped of their symbols, the user's
#                                         guide in code page 936 and CR LF (as Notepad on a Chinese
#                                         Windows reads it) and the licence;
#   vevidav_VERSION_amd64.deb             vevidav-split, its man page and completions (CPack);
#   vevidav-split-VERSION-linux-x86_64.tar.gz   the same files, the program statically linked.
cmd_dist() {
  setup_packages
  build win32 Vevidav
  build win32 vevidav-split
  build native-release
  build native-static
  local version stage=build/release
  version=$(sed -n 's/^project(Vevidav VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  rm -rf "$stage"
  mkdir -p "$stage"
  make_zip "$version" "$stage"
  local preset
  for preset in deb static-tgz; do
    step "making the package $preset (cpack --preset $preset)"
    cpack --preset "$preset" >/dev/null || fail "cpack --preset $preset failed"
  done
  local downloads=("Vevidav-$version-win32.zip" "vevidav_${version}_amd64.deb"
    "vevidav-split-$version-linux-x86_64.tar.gz")
  step "checking the downloads (tests/release/check-release.sh)"
  tests/release/check-release.sh "$stage" || fail "the downloads failed their checks; dist/ is unchanged"
  mkdir -p dist
  local download
  for download in "${downloads[@]}"; do cp "$stage/$download" dist/; done
  STEP=
  log "made, checked and copied into dist/: ${downloads[*]}"
}

make_zip() {
  local version=$1 stage=$2
  local zip=$stage/Vevidav-$version-win32.zip files=$stage/zip
  STEP="making $zip"
  mkdir -p "$files"
  local exe
  for exe in build/win32/shell/Vevidav.exe build/win32/cli/vevidav-split.exe; do
    i686-w64-mingw32-strip --strip-all -o "$files/$(basename "$exe")" "$exe" || fail "cannot strip $exe"
  done
  # The guide's name in code page 936 too: the zip then shows it right in a Chinese Windows's
  # Explorer, which reads names without the UTF-8 flag in that code page.
  local guide=docs/使用说明.txt guide_name
  guide_name=$(printf '%s' "$(basename "$guide")" | iconv -f UTF-8 -t CP936)
  iconv -f UTF-8 -t CP936 "$guide" >"$files/guide.cp936" ||
    fail "$guide has text that code page 936 cannot hold"
  sed 's/\r$//; s/$/\r/' "$files/guide.cp936" >"$files/$guide_name"
  rm "$files/guide.cp936"
  # The licence with CR LF and a .txt name, so that a double click opens it in Notepad.
  sed 's/\r$//; s/$/\r/' LICENSE >"$files/LICENSE.txt"
  (cd "$files" && LC_ALL=C zip -q -X "$ROOT/$zip" Vevidav.exe vevidav-split.exe "$guide_name" LICENSE.txt) ||
    fail "zip failed"
}

cmd_bench() {
  PACKAGES+=(rust-coreutils)  # uutils split, timed beside GNU split
  setup_packages
  configure_and_build native-release
  if [[ " $* " == *" --wine "* ]]; then
    # Only the splitters: no test target is needed to time them.
    setup_wine
    build win32 vevidav-split
    build win64 vevidav-split
    start_wineserver
  elif [[ " $* " == *" --wine-files "* ]]; then
    setup_wine
    build win32 vevidav-split
    build win32 reference-writer
    start_wineserver
  fi
  STEP="running bench/run.sh"
  bench/run.sh "$@"
}

case "${1:-}" in
  setup) cmd_setup ;;
  test) cmd_test ;;
  run) cmd_run ;;
  screenshot) cmd_screenshot ;;
  dist) cmd_dist ;;
  sample) cmd_sample ;;
  bench) shift; cmd_bench "$@" ;;
  *) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
esac
