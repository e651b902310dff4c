# The package check's promise to the machine it runs on: the project's packages are left
# as they were found. package_state_begin records them and keeps a copy of each installed
# one; package_state_end (from the caller's EXIT trap) purges what was not there before and
# reinstalls, with dpkg, exactly the copies it kept, with their holds and apt's marks.
# Sourced by scripts/package-check; tests/packaging runs it against a scratch dpkg root.
# shellcheck shell=bash
#
# Settings, read by package_state_begin:
#   PACKAGE_STATE_ROOT    the root dpkg works on (default /)
#   PACKAGE_STATE_SUDO    the command that gives root ("sudo" or empty)
#   PACKAGE_STATE_REPACK  the dpkg-repack command (default dpkg-repack)

# Runs dpkg with $@ on the root package_state_begin was given (as root), waiting up to 15
# minutes for another dpkg or apt to release its lock, as apt-get -o DPkg::Lock::Timeout=900
# does. dpkg's messages go to standard error.
package_state_dpkg() {
  local tries=0 out status root=()
  [ "$_ps_root" = / ] || root=(--root="$_ps_root" --force-not-root)
  while :; do
    status=0
    out=$($_ps_sudo dpkg "${root[@]}" "$@" 2>&1) || status=$?
    if [ $status -ne 0 ] && [ $tries -lt 450 ] && grep -q "locked by another process" <<<"$out"; then
      tries=$((tries + 1))
      sleep 2
      continue
    fi
    [ -z "$out" ] || printf '%s\n' "$out" >&2
    return $status
  done
}

# dpkg-query and apt-mark on the chosen root.
_package_state_query() {
  dpkg-query --admindir="$_ps_root/var/lib/dpkg" "$@"
}
_package_state_apt_mark() {
  if [ "$_ps_root" = / ]; then
    $_ps_sudo apt-mark "$@"
  else
    apt-mark -o Dir::State::status="$_ps_root/var/lib/dpkg/status" \
      -o Dir::State::extended_states="$_ps_root/var/lib/apt/extended_states" \
      -o Dir::State::Lists="$_ps_root/var/lib/apt/lists" -o Dir::Cache="$_ps_root/var/cache/apt" \
      -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$_ps_root/var/lib/apt/lists" "$@"
  fi
}

# One line for package $1: "absent", "installed VERSION ARCH SELECTION", or the dpkg
# status of a package in any other state ("other STATUS").
_package_state_of() {
  local line abbrev version arch selection
  line=$(_package_state_query -W -f='${db:Status-Abbrev}|${Version}|${Architecture}|${db:Status-Want}' "$1" 2>/dev/null) || line=""
  IFS='|' read -r abbrev version arch selection <<<"$line"
  abbrev=${abbrev// /}
  case "$abbrev" in
    "" | un | pn) echo absent ;;
    ii | hi) echo "installed $version $arch $selection" ;;
    *) echo "other $abbrev" ;;
  esac
}

# The installed packages outside $@ that depend on one of $@.
_package_state_dependents() {
  local pattern
  pattern="(^|[ ,|])($(printf '%s|' "$@" | sed 's/[.+]/\\&/g; s/|$//'))(:[a-z0-9]+)?( |,|$)"
  _package_state_query -W -f='${Package}|${db:Status-Abbrev}|${Depends}, ${Pre-Depends}\n' 2>/dev/null |
    while IFS='|' read -r name abbrev depends; do
      case "${abbrev:1:1}" in "" | n | c) continue ;; esac  # not installed, or only its conffiles
      case " $* " in *" $name "*) continue ;; esac
      if grep -Eq "$pattern" <<<"$depends"; then echo "$name"; fi
    done
}

# Keeps in $_ps_dir a .deb of installed package $1 at version $2, arch $3: apt's own copy
# when its files are the installed ones, else one rebuilt from the installed files by
# dpkg-repack. Fails when neither works.
_package_state_keep() {
  local package=$1 version=$2 arch=$3 cached md5 kept
  cached="$_ps_root/var/cache/apt/archives/${package}_${version//:/%3a}_${arch}.deb"
  md5="$_ps_root/var/lib/dpkg/info/$package.md5sums"
  [ -f "$md5" ] || md5="$_ps_root/var/lib/dpkg/info/$package:$arch.md5sums"
  kept="$_ps_dir/debs/${package}.deb"
  if [ -f "$cached" ] && [ -f "$md5" ] &&
     [ "$(dpkg-deb -f "$cached" Package Version Architecture 2>/dev/null)" = "$(printf 'Package: %s\nVersion: %s\nArchitecture: %s' "$package" "$version" "$arch")" ] &&
     cmp -s <(dpkg-deb --ctrl-tarfile "$cached" | tar -xO ./md5sums 2>/dev/null | sort) <(sort "$md5"); then
    cp "$cached" "$kept"
    echo "package check: keeping apt's copy of $package $version to put back afterwards"
    return 0
  fi
  if command -v "${_ps_repack%% *}" >/dev/null 2>&1; then
    local scratch
    scratch=$(mktemp -d "$_ps_dir/repack.XXXXXX")
    if (cd "$scratch" && $_ps_sudo $_ps_repack --root="$_ps_root" --tag=none "$package" >"$scratch/log" 2>&1) &&
       [ "$(dpkg-deb -f "$scratch"/*.deb Version 2>/dev/null)" = "$version" ]; then
      mv "$scratch"/*.deb "$kept"
      rm -rf "$scratch"
      echo "package check: kept $package $version (rebuilt from the installed files by dpkg-repack) to put back afterwards"
      return 0
    fi
    cat "$scratch/log" >&2
  fi
  echo "package check: $package $version is installed, and no copy of it can be kept to put back afterwards (none in /var/cache/apt/archives, and dpkg-repack is missing or failed). Nothing was changed; install dpkg-repack, or remove $package yourself, and run the check again." >&2
  return 1
}

# package_state_begin DIR PACKAGE...: records the packages' state in DIR (which must
# outlive the check should the restoring fail) and keeps a copy of each installed one.
# Refuses, changing nothing, when a package is in a state other than installed or absent,
# when another installed package depends on one of them (the check would have to take it
# away), or when an installed one cannot be kept.
package_state_begin() {
  _ps_dir=$1
  shift
  _ps_packages="$*"
  _ps_root=${PACKAGE_STATE_ROOT:-/}
  _ps_sudo=${PACKAGE_STATE_SUDO:-}
  _ps_repack=${PACKAGE_STATE_REPACK:-dpkg-repack}
  _ps_armed=0
  mkdir -p "$_ps_dir/debs"
  : >"$_ps_dir/state"
  local package state bad=0
  for package in $_ps_packages; do
    state=$(_package_state_of "$package")
    case "$state" in
      other*)
        echo "package check: $package is ${state#other } in dpkg (see dpkg -l $package), neither installed nor absent; the check could not put it back as it is. Finish installing or purge it, then run the check again." >&2
        bad=1 ;;
    esac
    echo "$package $state" >>"$_ps_dir/state"
  done
  [ $bad -eq 0 ] || return 1
  local dependents
  dependents=$(_package_state_dependents $_ps_packages | sort -u | tr '\n' ' ')
  if [ -n "$dependents" ]; then
    echo "package check: installed packages depend on the project's: ${dependents% }; the check would have to remove them. Nothing was changed." >&2
    return 1
  fi
  _package_state_apt_mark showauto $_ps_packages >"$_ps_dir/auto" 2>/dev/null || : >"$_ps_dir/auto"
  local _ version arch selection
  while read -r package state version arch selection; do
    [ "$state" = installed ] || continue
    _package_state_keep "$package" "$version" "$arch" || return 1
  done <"$_ps_dir/state"
  _ps_armed=1
}

# The state now, in the format of DIR/state.
_package_state_now() {
  local package
  for package in $_ps_packages; do echo "$package $(_package_state_of "$package")"; done
}

# package_state_end: puts the packages back as package_state_begin found them (once; a
# second call does nothing). Fails, keeping DIR and saying what is left to do, when the
# packages do not end as they were.
package_state_end() {
  [ "${_ps_armed:-0}" -eq 1 ] || return 0
  _ps_armed=0
  local package state version arch selection purge=() restore=()
  while read -r package state version arch selection; do
    if [ "$state" = absent ]; then
      [ "$(_package_state_of "$package")" = absent ] || purge+=("$package")
    else
      restore+=("$_ps_dir/debs/$package.deb")
    fi
  done <"$_ps_dir/state"
  # dpkg rather than apt-get: it refuses to take away anything else instead of removing it.
  if [ ${#purge[@]} -gt 0 ]; then
    package_state_dpkg --purge "${purge[@]}" >/dev/null 2>&1 || true
  fi
  if [ ${#restore[@]} -gt 0 ]; then
    echo "package check: putting back $(for d in "${restore[@]}"; do basename "$d" .deb; done | tr '\n' ' ')"
    DEBIAN_FRONTEND=noninteractive package_state_dpkg --force-downgrade -i "${restore[@]}" >/dev/null 2>&1 || true
    while read -r package state version arch selection; do
      [ "$state" = installed ] || continue
      echo "$package $selection" | package_state_dpkg --set-selections >/dev/null 2>&1 || true
      if grep -qx "$package" "$_ps_dir/auto"; then
        _package_state_apt_mark auto "$package" >/dev/null 2>&1 || true
      else
        _package_state_apt_mark manual "$package" >/dev/null 2>&1 || true
      fi
    done <"$_ps_dir/state"
  fi
  if [ "$(_package_state_now)" = "$(cat "$_ps_dir/state")" ] &&
     [ "$(_package_state_apt_mark showauto $_ps_packages 2>/dev/null)" = "$(cat "$_ps_dir/auto")" ]; then
    return 0
  fi
  echo "package check: the packages could not all be put back as they were. Before the check:" >&2
  sed 's/^/  /' "$_ps_dir/state" >&2
  echo "Now:" >&2
  _package_state_now | sed 's/^/  /' >&2
  echo "The copies of the packages that were installed are in $_ps_dir/debs: dpkg -i $_ps_dir/debs/*.deb" >&2
  return 1
}
