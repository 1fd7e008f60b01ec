#!/usr/bin/env bash
# Fails when a shipped program or module holds a test hook: the failure injection of the tests'
# failing IDE, the IDE emulation (host/memory/ide.h) or the tests' fixtures (host/memory/testing/).
# Reads the symbol tables with the nm given, which must be that of the binaries' platform.
# Usage: bash scripts/check-no-test-hooks.sh NM BINARY...
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 NM BINARY..." >&2; exit 2; }
nm=$1
shift

hooks='tessaly::host::memory::(FailureInjector|Failing[A-Za-z]*|Forwarder|EmulatedAs|EmulatedPanes|MemoryVbe|MemoryWindows?|MemoryCodePane|MemoryAddI[nN]s?|MemoryCommandBar[A-Za-z]*|MemoryEvents|WindowView|ToolWindowRecord|PaneOf|IdeBuilder|OneModule|RecordingPlatform)\b'
status=0
for binary in "$@"; do
  symbols=$("$nm" -C "$binary")
  # A binary without the project's symbols (stripped) would pass without being looked at.
  if ! grep -q 'tessaly::' <<<"$symbols"; then
    echo "$binary: no symbols of the project to check" >&2
    status=1
    continue
  fi
  if found=$(grep -E "$hooks" <<<"$symbols"); then
    echo "$binary holds test hooks:" >&2
    head -n 20 <<<"$found" >&2
    status=1
  else
    echo "$binary: no test hooks"
  fi
done
exit $status
