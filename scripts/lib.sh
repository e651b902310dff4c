# Shared by scripts/run and scripts/test: package installation and a private Xvfb.
# shellcheck shell=bash

BUILD_PACKAGES="cmake g++ make pkg-config libgtest-dev libgmock-dev libx11-dev libxrandr-dev libxi-dev libxtst-dev libgl-dev libglx-dev libpng-dev zlib1g-dev clang libclang-rt-14-dev nlohmann-json3-dev libfreetype-dev libharfbuzz-dev libfribidi-dev libfontconfig-dev libunibreak-dev libxkbcommon-dev libxkbcommon-x11-dev libx11-xcb-dev libeigen3-dev pybind11-dev python3-dev python3-numpy python3-setuptools libjack-jackd2-dev libsndfile1-dev libsoxr-dev"
RUN_PACKAGES="xvfb libgl1-mesa-dri xdotool x11-apps imagemagick x11-xserver-utils x11-utils xserver-xorg-core xserver-xorg-video-dummy python3-matplotlib x11-xkb-utils weston xwayland fonts-dejavu-core fonts-wqy-microhei fonts-freefont-otf libharfbuzz-bin gdb dpkg-repack python3-pytest python3-numpy socat iproute2 jackd2"
DOCS_PACKAGES="doxygen graphviz python3"
PACKAGE_PACKAGES="dpkg-dev dpkg-repack file lintian help2man $DOCS_PACKAGES"

# Installs the Debian packages that are missing, as root or through sudo.
ensure_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Makes HUP, INT and TERM end the script through exit, so that its EXIT trap runs.
exit_on_signals() {
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
}

# Starts Xvfb on a free display chosen by the server itself; sets DISPLAY and XVFB_PID.
# The caller's EXIT trap should call stop_xvfb; HUP, INT and TERM run it too. Should the
# shell end without it (SIGKILL), the server gets SIGTERM as its parent dies: setpriv
# sets that up, and the shell it starts checks that this shell is still its parent
# before it becomes Xvfb.
start_xvfb() {
  local screen=${1:-1024x768x24}
  local fifo parent=$BASHPID
  exit_on_signals
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  # shellcheck disable=SC2016 # expanded by the inner shell
  setpriv --pdeathsig TERM -- bash -c '[ "$PPID" = "$1" ] || exit 1; shift; exec "$@"' bash "$parent" \
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  local number=""
  read -r -t 20 number <"$fifo" || true
  rm -f "$fifo"
  if [ -z "$number" ]; then
    echo "Xvfb did not start" >&2
    kill "$XVFB_PID" 2>/dev/null || true
    return 1
  fi
  export DISPLAY=":$number"
}

stop_xvfb() {
  if [ -n "${XVFB_PID:-}" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
  fi
}

# Configures and builds into $1 with the remaining arguments given to cmake.
build_tree() {
  local dir=$1
  shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}

# Starts a private weston (headless backend, GL renderer, XWayland) in a runtime folder of
# its own and sets DISPLAY to its XWayland; sets WESTON_PID and WESTON_RUNTIME. The
# caller's EXIT trap should call stop_weston.
start_weston() {
  exit_on_signals
  WESTON_RUNTIME=$(mktemp -d)
  chmod 700 "$WESTON_RUNTIME"
  env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$WESTON_RUNTIME" setsid weston \
    --backend=headless-backend.so --use-gl --xwayland --debug --idle-time=0 \
    --width=1024 --height=768 --socket=oculomata-wayland --log="$WESTON_RUNTIME/weston.log" \
    >/dev/null 2>&1 &
  WESTON_PID=$!
  local number=""
  for _ in $(seq 600); do
    # (the log appears a moment after weston starts)
    number=$(sed -n 's/.*xserver listening on display :\([0-9]*\).*/\1/p' "$WESTON_RUNTIME/weston.log" 2>/dev/null | head -n 1 || true)
    [ -n "$number" ] && break
    kill -0 "$WESTON_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$number" ]; then
    echo "weston did not start XWayland" >&2
    cat "$WESTON_RUNTIME/weston.log" >&2 || true
    stop_weston
    return 1
  fi
  export DISPLAY=":$number"
}

stop_weston() {
  if [ -n "${WESTON_PID:-}" ]; then
    kill -- "-$WESTON_PID" 2>/dev/null || kill "$WESTON_PID" 2>/dev/null || true
    wait "$WESTON_PID" 2>/dev/null || true
    WESTON_PID=""
  fi
  [ -n "${WESTON_RUNTIME:-}" ] && rm -rf "$WESTON_RUNTIME"
  WESTON_RUNTIME=""
}

# Saves a picture of what the screen shows as $1: the compositor's output under weston
# (what a viewer sees, panels included), else the X root window.
grab_screen() {
  local target=$1
  if [ -n "${WESTON_RUNTIME:-}" ]; then
    local shots="$WESTON_RUNTIME/shots"
    mkdir -p "$shots"
    rm -f "$shots"/*.png
    (cd "$shots" && XDG_RUNTIME_DIR="$WESTON_RUNTIME" WAYLAND_DISPLAY=oculomata-wayland \
      weston-screenshooter >/dev/null 2>&1)
    mv "$shots"/*.png "$target"
  else
    import -window root "$target"
  fi
}
