#!/usr/bin/env bash
# Runs lintian on a built package; fails on errors, prints the warnings and notes.
# Usage: scripts/lintian.sh <package.deb>
set -uo pipefail
out=$(lintian --info --display-info "$1" 2>&1)
echo "$out"
if grep -q '^E: ' <<<"$out"; then
  echo "lintian reports errors"
  exit 1
fi
echo "lintian: no errors"
