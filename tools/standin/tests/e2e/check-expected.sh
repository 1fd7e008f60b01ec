#!/usr/bin/env bash
# The trees that the end-to-end tests expect in the add-in's window are what tessaly-find prints
# for the same search: fails when a checked-in tree no longer matches.
#   check-expected.sh TESSALY-FIND SAMPLE EXPECTED-DIR  (SAMPLE: the group or workbook searched)
set -euo pipefail
find_tool=$1 group=$2 expected=$3
here=$(dirname "$0")
status=0
# name: the options and the text of the search, as tessaly-find takes them
while read -r name args; do
  # shellcheck disable=SC2086
  if ! "$find_tool" --outline $args "$group" | bash "$here/outline-tree.sh" |
    diff -u "$expected/$name.tree" -; then
    echo "$name.tree differs from tessaly-find --outline $args" >&2
    status=1
  fi
done <"$expected/searches"
exit $status
