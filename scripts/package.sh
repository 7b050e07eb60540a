#!/usr/bin/env bash
# Builds the Debian package peldora_<version>_<arch>.deb from a clean tree: installs what is
# missing, configures a fresh build folder (Release, tests and benchmarks off), builds the program
# and packs it with CPack. The package is left in $PACKAGE_BUILD_DIR/package (build-package/package).
# Install it with: apt install ./build-package/package/peldora_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
BUILD_DIR=${PACKAGE_BUILD_DIR:-build-package}
rm -rf "$BUILD_DIR"
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DPELDORA_TESTS=OFF >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
(cd "$BUILD_DIR" && cpack --config CPackConfig.cmake -B package >cpack.log 2>&1) || {
  cat "$BUILD_DIR/cpack.log"
  exit 1
}
scripts/check-package.sh "$BUILD_DIR"/package/peldora_*.deb
ls -l "$BUILD_DIR"/package/peldora_*.deb
