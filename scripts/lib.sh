# Shared by scripts/run and scripts/test: package installation and a private Xvfb.
# shellcheck shell=bash

BUILD_PACKAGES="cmake g++ make pkg-config libgtest-dev libgmock-dev libx11-dev libxrandr-dev libxi-dev libxtst-dev libgl-dev libglx-dev libpng-dev zlib1g-dev clang libclang-rt-14-dev"
RUN_PACKAGES="xvfb libgl1-mesa-dri xdotool x11-apps imagemagick x11-xserver-utils x11-utils xserver-xorg-core xserver-xorg-video-dummy python3-matplotlib x11-xkb-utils gdb"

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
