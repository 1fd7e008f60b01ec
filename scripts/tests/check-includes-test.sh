#!/usr/bin/env bash
# The include check (scripts/check-includes.sh) over small trees of its own: it lets through the
# arrows a table allows, and refuses, naming the include, one it forbids, a file of no room, and
# (with the repository's own table) an include up from code/ or com/ into host/.
set -uo pipefail
check=$(cd "$(dirname "$0")/.." && pwd)/check-includes.sh
repository_table=$(cd "$(dirname "$0")/../.." && pwd)/docs/architecture.md
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# put FILE TEXT...: writes the lines into the fixture's FILE.
put() {
  local file=$work/tree/$1
  shift
  mkdir -p "$(dirname "$file")"
  printf '%s\n' "$@" >"$file"
}

# expect CASE STATUS TEXT: the check's exit status over the fixture is STATUS and its output
# holds TEXT (or is empty, for TEXT "").
expect() {
  local name=$1 status=$2 text=$3 output actual
  output=$(bash "$check" "$work/tree" 2>&1)
  actual=$?
  if [ "$actual" -ne "$status" ]; then
    echo "FAIL $name: exit status $actual, expected $status; output:"$'\n'"$output"
    failures=$((failures + 1))
  elif [ -z "$text" ] && [ -n "$output" ]; then
    echo "FAIL $name: expected no output, got:"$'\n'"$output"
    failures=$((failures + 1))
  elif ! grep -qF -- "$text" <<<"$output"; then
    echo "FAIL $name: expected the output to hold '$text'; output:"$'\n'"$output"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

rm -rf "$work/tree"
put docs/architecture.md '# Architecture' '' '## The rooms and what each may include' '' \
  '| folder | what it holds | may include |' '|---|---|---|' \
  '| `low/` | the bottom | the standard library |' \
  '| `mid/` | the middle | `low/` |' \
  '| `mid/deep/` | a room inside a room | `mid/` |' \
  '| `top/`, `side/` | two tops | `mid/` |' \
  '| `bench/` | benchmarks | anything they measure |' \
  '| `*/tests/` | tests | anything they test |' \
  '' '## Elsewhere' '' '| `stray/` | not a room: outside the table | `top/` |'
put low/low.h '#pragma once' '#include <vector>' '#include "neighbour.h"' '#include "CLI/CLI.hpp"'
put mid/mid.h '#include "low/low.h"'
put mid/deep/deep.h '#include "mid/mid.h"' '#include "low/low.h"'
put top/top.cpp '#include "mid/mid.h"' '  #  include "low/low.h"'
put side/side.cpp '#include "mid/mid.h"'
put bench/bench.cpp '#include "top/top.h"' '#include "side/side.h"'
put low/tests/low_test.cpp '#include "top/top.h"' '#include "bench/bench.h"'
expect "allowed arrows, direct and through the rooms below" 0 ""

put mid/mid.cpp '#include "low/low.h"' '#include "top/top.h"'
expect "an include up is refused" 1 'mid/mid.cpp:2: includes "top/top.h": `mid/` may not include `top/`'
rm "$work/tree/mid/mid.cpp"

put mid/mid.cpp '#include "mid/deep/deep.h"'
expect "a room does not include the room inside it" 1 \
  'mid/mid.cpp:1: includes "mid/deep/deep.h": `mid/` may not include `mid/deep/`'
rm "$work/tree/mid/mid.cpp"

put top/top.h '#include "side/side.h"'
expect "an include sideways is refused" 1 '`top/` may not include `side/`'
rm "$work/tree/top/top.h"

put stray/stray.cpp '#include "low/low.h"'
expect "a file in no room is refused" 1 "stray/stray.cpp: in no room"
rm -r "$work/tree/stray"

expect "the fixture is clean again" 0 ""

# The repository's own table forbids the arrows up from code/ and com/ into host/.
rm -rf "$work/tree"
mkdir -p "$work/tree/docs"
cp "$repository_table" "$work/tree/docs/architecture.md"
put base/error.h '#pragma once'
put host/ide.h '#include "base/error.h"' '#include "code/pattern.h"'
put code/pattern.cpp '#include "base/error.h"'
expect "the repository's table: code/ and host/ include base/" 0 ""
put code/pattern.h '#include "host/ide.h"'
expect "the repository's table: code/ may not include host/" 1 \
  'code/pattern.h:1: includes "host/ide.h": `code/` may not include `host/`'
rm "$work/tree/code/pattern.h"
put com/errors.h '#include "base/error.h"' '#include "host/ide.h"'
expect "the repository's table: com/ may not include host/" 1 \
  'com/errors.h:2: includes "host/ide.h": `com/` may not include `host/`'

[ "$failures" -eq 0 ]
