#!/usr/bin/env bash
# scripts/package-state.sh, the package check's record and restore, on a scratch dpkg root
# with small stand-in packages: whatever was installed before the check is there after it,
# the same build with the same hold, and what was not is purged; where that cannot be
# promised the check refuses before changing anything.
#   package_state_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
source "$source_dir/scripts/lib.sh"
source "$source_dir/scripts/package-state.sh"

packages="liboculomata0 liboculomata-dev oculomata-programs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Builds $work/debs/NAME_VERSION_BUILD.deb: one file, /usr/share/oculomata-fake/NAME,
# holding BUILD; $4 is its Depends, $5 a conffile to add.
make_deb() {
  local name=$1 version=$2 build=$3 depends=${4:-} conffile=${5:-}
  local tree="$work/tree/$name-$version-$build"
  mkdir -p "$tree/DEBIAN" "$tree/usr/share/oculomata-fake" "$work/debs"
  echo "$build" >"$tree/usr/share/oculomata-fake/$name"
  {
    echo "Package: $name"
    echo "Version: $version"
    echo "Architecture: all"
    echo "Maintainer: Test <test@example.invalid>"
    [ -n "$depends" ] && echo "Depends: $depends"
    echo "Description: stand-in for the package check's test"
  } >"$tree/DEBIAN/control"
  if [ -n "$conffile" ]; then
    mkdir -p "$tree/etc"
    echo setting >"$tree$conffile"
    echo "$conffile" >"$tree/DEBIAN/conffiles"
  fi
  (cd "$tree" && find usr -type f -exec md5sum {} + >DEBIAN/md5sums)
  dpkg-deb --root-owner-group --build "$tree" "$work/debs/${name}_${version}_$build.deb" >/dev/null
}

new_root() {
  root="$work/root-$1"
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers" \
    "$root/var/lib/apt/lists/partial" "$root/var/cache/apt/archives/partial"
  : >"$root/var/lib/dpkg/status"
  export PACKAGE_STATE_ROOT=$root
}
fake_dpkg() { dpkg --root="$root" --force-not-root "$@" >/dev/null 2>&1; }
fake_apt_mark() {
  apt-mark -o Dir::State::status="$root/var/lib/dpkg/status" \
    -o Dir::State::extended_states="$root/var/lib/apt/extended_states" \
    -o Dir::State::Lists="$root/var/lib/apt/lists" -o Dir::Cache="$root/var/cache/apt" \
    -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$root/var/lib/apt/lists" "$@" 2>/dev/null
}

# "name=absent" or "name=VERSION/BUILD/SELECTION[/auto]" for each of the project's packages.
describe() {
  local p out=""
  for p in $packages; do
    if [ "$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null | tr -d ' ')" = ii ] ||
       [ "$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null | tr -d ' ')" = hi ]; then
      out+="$p=$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Version}/' "$p")$(cat "$root/usr/share/oculomata-fake/$p")/$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${db:Status-Want}' "$p")"
      fake_apt_mark showauto "$p" | grep -qx "$p" && out+="/auto"
      out+=" "
    else
      out+="$p=absent "
    fi
  done
  echo "${out% }"
}

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The builds the check installs.
for p in $packages; do make_deb "$p" 0.1.0-1 new; done
check_debs=("$work"/debs/*_0.1.0-1_new.deb)

# Sets up case $1's state before the check.
prior() {
  case "$1" in
    nothing) ;;
    same-version-held)
      make_deb liboculomata0 0.1.0-1 user
      fake_dpkg -i "$work/debs/liboculomata0_0.1.0-1_user.deb"
      echo "liboculomata0 hold" | fake_dpkg --set-selections
      cp "$work/debs/liboculomata0_0.1.0-1_user.deb" "$root/var/cache/apt/archives/liboculomata0_0.1.0-1_all.deb" ;;
    older-other-copy-in-cache)
      make_deb liboculomata0 0.0.9-1 user
      make_deb liboculomata-dev 0.0.9-1 user "liboculomata0 (= 0.0.9-1)"
      make_deb liboculomata0 0.0.9-1 other
      fake_dpkg -i "$work/debs/liboculomata0_0.0.9-1_user.deb" "$work/debs/liboculomata-dev_0.0.9-1_user.deb"
      fake_apt_mark auto liboculomata0 >/dev/null
      cp "$work/debs/liboculomata0_0.0.9-1_other.deb" "$root/var/cache/apt/archives/liboculomata0_0.0.9-1_all.deb" ;;
    no-copy)
      make_deb liboculomata0 0.0.9-1 user
      fake_dpkg -i "$work/debs/liboculomata0_0.0.9-1_user.deb" ;;
    conffiles-left)
      make_deb liboculomata-dev 0.0.9-1 user "" /etc/oculomata-fake.conf
      fake_dpkg -i "$work/debs/liboculomata-dev_0.0.9-1_user.deb"
      fake_dpkg --remove liboculomata-dev ;;
    depended-on)
      make_deb liboculomata0 0.0.9-1 user
      make_deb lab-experiment 1.0 user "liboculomata0 (>= 0.0.9)"
      fake_dpkg -i "$work/debs/liboculomata0_0.0.9-1_user.deb" "$work/debs/lab-experiment_1.0_user.deb" ;;
  esac
}

# case | repack command | begin must | state after the check ("same": as before it)
cases=(
  "nothing|dpkg-repack|succeed|liboculomata0=absent liboculomata-dev=absent oculomata-programs=absent"
  "same-version-held|/nonexistent/dpkg-repack|succeed|liboculomata0=0.1.0-1/user/hold liboculomata-dev=absent oculomata-programs=absent"
  "older-other-copy-in-cache|dpkg-repack|succeed|liboculomata0=0.0.9-1/user/install/auto liboculomata-dev=0.0.9-1/user/install oculomata-programs=absent"
  "no-copy|/nonexistent/dpkg-repack|refuse|same"
  "conffiles-left|dpkg-repack|refuse|same"
  "depended-on|dpkg-repack|refuse|same"
)
command -v dpkg-repack >/dev/null || fail "dpkg-repack is not installed (scripts/lib.sh RUN_PACKAGES has it)"

for row in "${cases[@]}"; do
  IFS='|' read -r name repack outcome expected <<<"$row"
  new_root "$name"
  prior "$name"
  before=$(describe)
  [ "$expected" = same ] && expected=$before
  (
    export PACKAGE_STATE_REPACK=$repack
    if ! package_state_begin "$work/state-$name" $packages >"$work/$name.log" 2>&1; then
      exit 3
    fi
    # What the check installs, as apt-get install marks it.
    fake_dpkg --force-downgrade -i "${check_debs[@]}"
    fake_apt_mark manual $packages >/dev/null
    [ "$(describe)" = "liboculomata0=0.1.0-1/new/install liboculomata-dev=0.1.0-1/new/install oculomata-programs=0.1.0-1/new/install" ] || exit 4
    package_state_end >>"$work/$name.log" 2>&1 || exit 5
  )
  status=$?
  case "$outcome/$status" in
    succeed/0 | refuse/3) ;;
    *) fail "$name: expected begin to $outcome, status $status"; cat "$work/$name.log" >&2 ;;
  esac
  after=$(describe)
  [ "$after" = "$expected" ] || fail "$name: after the check: $after; expected: $expected"
done

# A signal in the middle of the check: the EXIT trap puts the packages back.
new_root signal
prior same-version-held
(
  trap 'package_state_end' EXIT
  exit_on_signals
  package_state_begin "$work/state-signal" $packages >/dev/null
  fake_dpkg --force-downgrade -i "${check_debs[@]}"
  kill -TERM $BASHPID
  sleep 30
) >/dev/null 2>&1
status=$?
[ $status -eq 143 ] || fail "signal: exit status $status, expected 143"
after=$(describe)
[ "$after" = "liboculomata0=0.1.0-1/user/hold liboculomata-dev=absent oculomata-programs=absent" ] ||
  fail "signal: after the check: $after"

[ $failures -eq 0 ] && echo "package state: all cases passed"
exit $((failures > 0))
