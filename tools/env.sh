# Shared by tools/test and tools/run: build locations and the Wine environment.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD:-$top/build}
native=${BUILD_NATIVE:-$top/build-native}
jobs=${JOBS:-$(nproc)}
export BUILD=$build
export WINEPREFIX=$build/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

configure_cross() {
  cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64.cmake" \
    -DPROJECT_DEPS="$build/deps" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
}

# Builds a configured folder (further arguments go to cmake --build) with its whole output
# kept in DIR/build.log. Quiet when it builds; on a failure prints the compiler's messages in
# full (the log without its progress lines) and names the log.
build_logged() {
  local dir=$1
  shift
  local log=$dir/build.log
  if cmake --build "$dir" -j"$jobs" "$@" >"$log" 2>&1; then
    return 0
  fi
  grep -vE '^\[ *[0-9]+%\] (Building|Linking|Built target|Generating)' "$log"
  echo "build failed in $dir; the whole output is in $log"
  return 1
}

# Starts Xvfb on a free display unless one is given; sets DISPLAY and xvfb_pid.
xvfb_pid=
start_xvfb() {
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb_pid=$!
  local n
  read -r n <"$fifo"
  rm -f "$fifo"
  export DISPLAY=:$n
}

wineserver_started=0
wine_unmanaged_line='"Managed"="N"'
# start_wine [unmanaged]: the prefix at WINEPREFIX, made once, and its persistent server.
# With "unmanaged" the prefix's windows are left to no window manager: on Xvfb there is
# none, and hiding a managed window (every test window as its process ends) waits two
# seconds for the manager's answer. An unmanaged window is the whole window, its frame
# drawn by Wine, so the tests that screenshot the game's client area (tests/e2e) keep
# windows managed.
start_wine() {
  mkdir -p "$WINEPREFIX"
  if [ ! -f "$WINEPREFIX/.ready" ]; then
    # Make the prefix with a server of its own and let it end: that writes the registry
    # out. Under a persistent server a fresh prefix stays half set up, and every program
    # start then takes seconds.
    wineboot -i >/dev/null 2>&1 </dev/null && wineserver -w && touch "$WINEPREFIX/.ready"
  fi
  local key='HKCU\Software\Wine\X11 Driver' unmanaged=0
  grep -qx "$wine_unmanaged_line" "$WINEPREFIX/user.reg" 2>/dev/null && unmanaged=1
  if [ "${1:-}" = unmanaged ] && [ $unmanaged = 0 ]; then
    wine reg add "$key" /v Managed /d N /f >/dev/null 2>&1 </dev/null
    timeout 60 wineserver -w
  elif [ "${1:-}" != unmanaged ] && [ $unmanaged = 1 ]; then
    wine reg delete "$key" /v Managed /f >/dev/null 2>&1 </dev/null
    timeout 60 wineserver -w
  fi
  # Persistent: every Wine start after this one takes a fraction of a second.
  wineserver -p >/dev/null 2>&1 </dev/null
  wineserver_started=1
  wine cmd.exe /c exit >/dev/null 2>&1 </dev/null || true
}

stop_all() {
  if [ "$wineserver_started" = 1 ]; then
    wineserver -k >/dev/null 2>&1 || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
