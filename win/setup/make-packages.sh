#!/usr/bin/env bash
# The two Windows packages from a Windows build folder:
#   <build>/TELSO.OC.An-setup.exe     the setup program (NSIS)
#   <build>/TELSO.OC.An-portable.zip  the programs beside empty Data\ and Results\
# Usage: win/setup/make-packages.sh BUILD-FOLDER VERSION
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2
here=$(cd "$(dirname "$0")" && pwd)
bin="$build/bin"
for program in telso-oc.exe telso-oc-cli.exe; do
  [ -f "$bin/$program" ] || { echo "make-packages: $bin/$program is missing" >&2; exit 1; }
done

# The packages carry the programs without their debugging information.
stripped="$build/package-bin"
rm -rf "$stripped"
mkdir -p "$stripped"
for program in telso-oc.exe telso-oc-cli.exe; do
  x86_64-w64-mingw32-strip -o "$stripped/$program" "$bin/$program"
done

makensis -V2 -INPUTCHARSET UTF8 -DBIN="$stripped" -DICON="$here/../telso-oc.ico" \
  -DOUTFILE="$build/TELSO.OC.An-setup.exe" -DVERSION="$version" "$here/TELSO.OC.An.nsi"

staging="$build/portable"
rm -rf "$staging" "$build/TELSO.OC.An-portable.zip"
mkdir -p "$staging/TELSO.OC.An/Data" "$staging/TELSO.OC.An/Results"
cp "$stripped/telso-oc.exe" "$stripped/telso-oc-cli.exe" "$staging/TELSO.OC.An/"
(cd "$staging" && TZ=UTC zip -q -X -r "$build/TELSO.OC.An-portable.zip" TELSO.OC.An)
echo "Packages: $build/TELSO.OC.An-setup.exe, $build/TELSO.OC.An-portable.zip"
