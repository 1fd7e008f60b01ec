#!/usr/bin/env bash
# Installs a Linux build into a scratch prefix and packages it with CPack: both hold the finder,
# the module of its reader of Office documents and its man page, and the installed finder runs on
# the sample group and the sample workbook.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/linux}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch/usr" >/dev/null
test -f "$scratch/usr/share/man/man1/tessaly-find.1"
[ "$("$scratch/usr/bin/tessaly-find" --count -w Owner examples/Sample.vbg | tail -n 1)" = "Total: 5" ]
test -f "$scratch"/usr/lib*/tessaly/tessaly-office-reader.so
[ "$("$scratch/usr/bin/tessaly-find" --count -w Balance examples/Ledger.xlsm | tail -n 1)" = "Total: 9" ]

(cd "$build" && cpack -G DEB -B "$scratch/package" >/dev/null)
package=$(ls "$scratch"/package/tessaly-find_*.deb)
contents=$(dpkg-deb -c "$package")
grep -q '\./usr/bin/tessaly-find$' <<<"$contents"
grep -q '\./usr/share/man/man1/tessaly-find\.1$' <<<"$contents"
grep -q '\./usr/lib.*/tessaly/tessaly-office-reader\.so$' <<<"$contents"
echo "installed and packaged: $(basename "$package")"
