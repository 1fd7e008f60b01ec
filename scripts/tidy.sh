#!/usr/bin/env bash
# Runs clang-tidy (checks in .clang-tidy) over the project's own sources: those of the Linux build
# in build/linux and, when it has been configured, those of the Windows build in build/windows.
# Configure the builds first (scripts/test.sh does); the Windows build should also have been built
# once, so that its generated files exist. Extra arguments are regexes on the source paths,
# e.g. `bash scripts/tidy.sh '/com/' '/office/'`. Prints the findings; exits 1 when there are any.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

if ! command -v run-clang-tidy >/dev/null; then
  echo "clang-tidy is missing: apt-get install clang-tidy" >&2
  exit 2
fi

jobs=${TIDY_JOBS:-4}
# Only the project's sources: not googletest's, nor files generated into the build trees.
files=("^$root/(?!build/)")
[ $# -gt 0 ] && files=("${@/#/^$root/(?!build/).*}")

log=$(mktemp)
trap 'rm -f "$log"' EXIT

run() {
  local build=$1
  shift
  echo "== clang-tidy over $build" >&2
  run-clang-tidy -quiet -j "$jobs" -p "$build" "$@" "${files[@]}" 2>/dev/null |
    sed 's/\x1b\[[0-9;]*m//g' | grep -v -e '^clang-tidy-[0-9]* ' -e '^[0-9]* warnings* generated' -e '^Suppressed ' \
      -e '^Use -header-filter' -e '^Error while processing' >>"$log" || true
}

[ -f build/linux/compile_commands.json ] || {
  echo "build/linux is not configured: run cmake -S . -B build/linux -G Ninja first" >&2
  exit 2
}
run build/linux

if [ -f build/windows/compile_commands.json ]; then
  # clang does not find the C++ library of the mingw-w64 g++ by itself: take its include
  # directories from the compiler the build uses.
  compiler=$(grep -m1 -o '"command": "[^ ]*' build/windows/compile_commands.json | cut -d'"' -f4)
  extra=(-extra-arg=--target=i686-w64-mingw32 -extra-arg=-nostdinc++)
  while read -r dir; do
    case $dir in */c++*) extra+=("-extra-arg=-isystem$dir") ;; esac
  done < <(echo | "$compiler" -x c++ -E -v - 2>&1 | sed -n '/#include <...>/,/^End of search/p')
  run build/windows "${extra[@]}"
fi

# A header included by several sources is reported once for each: show each finding once. The
# headers that widl generates into the build trees are not ours to fix: leave them out.
awk -v generated="$root/build/" '
  /: (warning|error): / { skip = index($0, generated) == 1 || seen[$0]++ }
  !skip' "$log" >"$log.unique"
mv "$log.unique" "$log"
cat "$log"
count=$(grep -c ': \(warning\|error\): ' "$log" || true)
echo "== $count findings" >&2
[ "$count" -eq 0 ]
