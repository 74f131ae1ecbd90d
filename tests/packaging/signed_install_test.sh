#!/usr/bin/env bash
# The sample release packaged with a throw-away code-signing identity, then installed through the
# real window like ui.window_install: the signed installer must verify against the test
# authority, still install, and write an uninstall.exe that is byte for byte the embedded one,
# signature included.
# Usage: signed_install_test.sh WINE_RUN PREFIX PYTHON TOOLCHAIN SAMPLE_RELEASE_DIR
set -u
WINE_RUN=${1:?} PREFIX=${2:?} PYTHON=${3:?} TOOLCHAIN=${4:?} RELEASE=${5:?}
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
. "$ROOT/tests/harness/window_driver.sh"

work=$(mktemp -d)
trap 'clean_up; rm -rf "$work"' EXIT
bash "$HERE/make_signing_identity.sh" "$work" >/dev/null 2>&1 || fail "the test identity could not be made"

sample=$ROOT/examples/sample
INSTALLER=$work/LirvoxSetup.exe
"$PYTHON" "$ROOT/packaging/zvpack" --release "$RELEASE" --config "$sample/config.txt" \
  --welcome "$sample/pictures/welcome.png" --slide1 "$sample/pictures/slide1.png" \
  --slide2 "$sample/pictures/slide2.png" --icon "$sample/pictures/icon.ico" \
  --toolchain "$TOOLCHAIN" --sign-pkcs12 "$work/codesign.p12" --sign-pass-file "$work/pass.txt" \
  --output "$INSTALLER" >"$work/zvpack.log" 2>&1 || { cat "$work/zvpack.log" >&2; fail "signed packaging failed"; }

verify() {
  osslsigncode verify -CAfile "$work/ca.pem" -in "$1" >"$work/verify.log" 2>&1 &&
    grep -q "^Signature verification: ok" "$work/verify.log" ||
    { cat "$work/verify.log" >&2; fail "$2 does not verify"; }
}
verify "$INSTALLER" "the signed installer"
PYTHONPATH=$HERE "$PYTHON" -c '
import sys
from pe_resources import read_resources
with open(sys.argv[1], "rb") as source, open(sys.argv[2], "wb") as target:
    target.write(read_resources(source.read())[(10, 6)])' "$INSTALLER" "$work/embedded.exe" ||
  fail "the embedded uninstaller could not be read"

install_through_window

installed="$install_dir/Lirvox/uninstall.exe"
[ -f "$installed" ] || fail "uninstall.exe missing"
cmp -s "$installed" "$work/embedded.exe" || fail "the installed uninstall.exe differs from the embedded one"
verify "$installed" "the installed uninstall.exe"
echo "signed installer verified, installed through the window; its uninstall.exe verifies"
