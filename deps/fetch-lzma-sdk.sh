#!/usr/bin/env bash
# Puts the C sources of the 7z decoder from Debian's 7zip source package into DEST.
# Needs root (or sudo) only the first time, to add a deb-src entry and dpkg-dev.
set -euo pipefail

PIN_VERSION="22.01+really26.01+dfsg-0+deb12u1"   # SDK 26.01
DEST=${1:?usage: fetch-lzma-sdk.sh DEST}

FILES="7zArcIn.c 7zBuf.c 7zCrc.c 7zCrcOpt.c 7zDec.c 7zStream.c Bcj2.c LzmaDec.c Lzma2Dec.c
CpuArch.c Bra.c Bra86.c BraIA64.c Delta.c"

if [ -f "$DEST/.version" ] && [ "$(cat "$DEST/.version")" = "$PIN_VERSION" ]; then
  exit 0
fi

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

have_deb_src() {
  grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null
}

if ! have_deb_src; then
  # Derive source entries from the machine's own Debian entries.
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -E 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      as_root tee /etc/apt/sources.list.d/zv-deb-src.sources >/dev/null
  else
    grep -hE '^deb ' /etc/apt/sources.list | sed -E 's/^deb /deb-src /' |
      as_root tee /etc/apt/sources.list.d/zv-deb-src.list >/dev/null
  fi
  as_root apt-get update -qq
fi
command -v dpkg-source >/dev/null || as_root apt-get install -y -qq dpkg-dev >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get source --download-only -qq "7zip=$PIN_VERSION" >/dev/null 2>&1 ||
   { as_root apt-get update -qq; apt-get source --download-only -qq "7zip=$PIN_VERSION"; })
(cd "$work" && dpkg-source -x --skip-patches ./*.dsc src >/dev/null)

mkdir -p "$DEST"
for f in $FILES; do cp "$work/src/C/$f" "$DEST/"; done
cp "$work"/src/C/*.h "$DEST/"
cp "$work/src/DOC/lzma-sdk.txt" "$DEST/" 2>/dev/null || true
cp "$work/src/DOC/License.txt" "$DEST/" 2>/dev/null || true
echo "$PIN_VERSION" > "$DEST/.version"
