#!/usr/bin/env bash
# Installs the RIS parser the export tests read their files back with (citation-js and its RIS
# plugin, from npm) into the given folder of the build tree; does nothing when it is there.
set -euo pipefail
prefix=${1:?folder}
if [ -f "$prefix/node_modules/@citation-js/plugin-ris/package.json" ] &&
   [ -f "$prefix/node_modules/@citation-js/core/package.json" ]; then
  exit 0
fi
mkdir -p "$prefix"
npm install --prefix "$prefix" --no-audit --no-fund --no-save \
  @citation-js/core@0.8 @citation-js/plugin-ris@0.8 >/dev/null
