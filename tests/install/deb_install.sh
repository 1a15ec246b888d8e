#!/usr/bin/env bash
# Installing the package and removing it again leaves the system as it was:
# dpkg -i puts the programs and pages in place, cfgedit --version runs from
# /usr/bin, and dpkg -r takes every file away again. It changes the system,
# so it runs only as root in CI (CI=true).
# Usage: deb_install.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/../support/test_preamble.sh"
source "$(dirname "$0")/common.sh"
build=$1
[[ ${CI:-} == true ]] || skip "installs a package on this system: runs only in CI (CI=true)"
((EUID == 0)) || skip "dpkg -i needs root"
command -v dpkg >/dev/null || skip "dpkg is not installed (not a Debian system)"
# Another run's deb_install would find its package installed, or dpkg busy.
hold_machine_lock installed_packages
if dpkg-query -W -f '${Status}' cfgedit 2>/dev/null | grep -q installed; then
  skip "a cfgedit package is already installed; removing it is not this test's to do"
fi

# What the system holds that the package touches: the package list and the
# files the package installs.
system_state() {
  dpkg-query -W -f '${Package} ${Version} ${Status}\n' | LC_ALL=C sort
  local file
  while read -r file; do
    if [[ -e $file ]]; then echo "present $file"; fi
  done < <(expected_files /usr package)
  if [[ -e /usr/share/doc/cfgedit ]]; then echo "present /usr/share/doc/cfgedit"; fi
}

build_package "$build"

system_state >"$SCRATCH/before"
dpkg -i "$deb" >"$SCRATCH/dpkg.log" 2>&1 || { cat "$SCRATCH/dpkg.log"; fail "dpkg -i failed"; }
# Whatever fails from here on, the package does not stay behind.
cleanup() { dpkg -r cfgedit >/dev/null 2>&1 || true; }
[[ $(dpkg-query -W -f '${Status}' cfgedit) == "install ok installed" ]] || fail "dpkg does not list cfgedit as installed"
while read -r file; do
  [[ -f $file ]] || fail "the package did not install $file"
done < <(expected_files /usr package)
check_version /usr/bin/cfgedit
check_version /usr/bin/logprint
dpkg -r cfgedit >"$SCRATCH/dpkg.log" 2>&1 || { cat "$SCRATCH/dpkg.log"; fail "dpkg -r failed"; }
unset -f cleanup

system_state >"$SCRATCH/after"
diff -u "$SCRATCH/before" "$SCRATCH/after" || fail "installing and removing the package changed the system"
echo "deb_install: installed, ran cfgedit --version, removed; the system is as it was"
