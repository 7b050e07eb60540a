#!/usr/bin/env bash
# Renders the program icon (resources/icons/org.peldora.Peldora.svg) into the PNG sizes of the
# hicolor theme, resources/icons/hicolor/<n>x<n>/org.peldora.Peldora.png. The PNGs are kept in
# the repository: the program compiles them into its resources (for window icons without an SVG
# plugin) and the build needs no SVG renderer. Run again after editing the SVG and commit both.
set -euo pipefail
cd "$(dirname "$0")/../resources/icons"
if ! command -v rsvg-convert >/dev/null; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends librsvg2-bin
fi
for n in 16 32 48 64 128 256; do
  mkdir -p "hicolor/${n}x${n}"
  rsvg-convert -w "$n" -h "$n" org.peldora.Peldora.svg -o "hicolor/${n}x${n}/org.peldora.Peldora.png"
done
echo "icons rendered: 16 32 48 64 128 256"
