#!/usr/bin/env bash
# scripts/demo.sh names a wrong argument at once: before it builds or starts anything, with the
# argument in its message, and with exit status 2.
#   demo_arguments_test.sh DEMO-SCRIPT
set -uo pipefail
demo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir folder
touch notes.txt Project1.vbp Book.xlsm
failures=0

# status, then what standard error must hold; the arguments after --
cases=(
  "2|unknown option '--bogus'|--bogus"
  "2|unknown option '-x'|Project1.vbp -x"
  "2|no such file: 'Missing.vbp'|Missing.vbp"
  "2|no such file: 'Project1.vbp '|Project1.vbp "
  "2|no such file: '-x.vbp'|-- -x.vbp"
  "2|not a readable file: 'folder'|folder"
  "2|'notes.txt' is neither a project (.vbp) nor a group (.vbg)|notes.txt"
  "2|'Book.xlsm' is neither a project (.vbp) nor a group (.vbg)|Book.xlsm"
  "2|'Project1.vbp' is not an Office document with macros|--vba Project1.vbp"
  "2|'Project1.vbp' is not an Office document with macros|Book.xlsm Project1.vbp --vba"
  "2|no such file: 'Missing.xlsm'|--vba Missing.xlsm"
  "2|--search needs a text|--search"
  "2|--search needs a text|--vba --search="
  "2|unknown option '--bogus'|--search Dim --bogus"
  "0||--help"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r status message words <<<"$entry"
  # The arguments are split at blanks, except a trailing blank, which belongs to the last one.
  read -r -a args <<<"$words"
  [ "${words% }" != "$words" ] && args[-1]+=" "
  TESSALY_WINDOWS_BUILD_DIR="$work/build" bash "$demo" "${args[@]}" >out 2>err
  actual=$?
  if [ "$actual" != "$status" ]; then
    echo "FAIL: demo.sh $words: exit status $actual, expected $status" >&2
    failures=$((failures + 1))
  fi
  if [ -n "$message" ] && ! grep -qF "demo.sh: $message" err; then
    echo "FAIL: demo.sh $words: standard error lacks \"$message\": $(cat err)" >&2
    failures=$((failures + 1))
  fi
  if [ -e "$work/build" ]; then
    echo "FAIL: demo.sh $words: built before checking its arguments" >&2
    failures=$((failures + 1))
    rm -rf "$work/build"
  fi
done
grep -q "^usage: " out || {
  echo "FAIL: --help prints no usage" >&2
  failures=$((failures + 1))
}
[ "$failures" = 0 ] && echo "all demo.sh argument checks passed"
exit "$failures"
