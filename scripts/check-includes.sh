#!/usr/bin/env bash
# Refuses an include across an arrow that docs/architecture.md forbids. The rooms and what each may
# include are read from that document's table: a row names its folders in its first column
# (`search/`; `*/tests/` for a folder of that name in every room) and, in its last, the rooms it
# may include (`host/`, `code/`), "anything", or none. A room may include itself, what it lists,
# and what those may include in turn. A file belongs to the longest folder of the table that holds
# it, a `*/` row before the others; a file of no room is refused too. Only quoted includes of the
# repository's own folders are checked ("search/keys.h"; a name without a folder is the file's
# neighbour).
#   bash scripts/check-includes.sh [ROOT]     (ROOT defaults to the repository)
# Prints each offending include as FILE:LINE and exits 1 when there is any.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

table=docs/architecture.md
[ -f "$table" ] || {
  echo "check-includes: $root/$table is missing" >&2
  exit 2
}

# The repository's own top-level folders: an include that starts with one of them is checked.
folders=$(find . -mindepth 1 -maxdepth 1 -type d ! -name '.*' ! -name build -printf '%f\n')

sources=$(find . -mindepth 1 \( -name build -o -name '.*' \) -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) \
  -printf '%P\n' | sort)

{
  echo "$folders" | sed 's/^/FOLDER /'
  # The table's rows: those under the heading "## The rooms", up to the next heading.
  awk '/^## / { rooms = /^## The rooms/ } rooms && /^\| `/ { print "ROW " $0 }' "$table"
  echo "$sources" | sed 's/^/SOURCE /'
  echo "$sources" | xargs -r grep -nH '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
    sed 's/^/INCLUDE /' || true
} | awk -v table="$table" '
  function backticked(text, out,    n, rest) {
    n = 0
    rest = text
    while (match(rest, /`[^`]*`/)) {
      out[++n] = substr(rest, RSTART + 1, RLENGTH - 2)
      rest = substr(rest, RSTART + RLENGTH)
    }
    return n
  }
  # The room of a path: the longest plain folder that holds it, a pattern row ("*/tests/") first.
  function room_of(path,    r, best) {
    for (r in pattern) {
      if (index("/" path, "/" pattern[r]) > 0) {
        return r
      }
    }
    best = ""
    for (r in rooms) {
      if (r !~ /^\*/ && index(path, r) == 1 && length(r) > length(best)) {
        best = r
      }
    }
    return best
  }
  function may(from, to,    seen, queue, head, tail, r, i) {
    if (from == to || anything[from]) {
      return 1
    }
    head = 1
    tail = 0
    queue[++tail] = from
    seen[from] = 1
    while (head <= tail) {
      r = queue[head++]
      for (i = 1; i <= count[r]; i++) {
        if (allowed[r, i] == to) {
          return 1
        }
        if (!(allowed[r, i] in seen)) {
          seen[allowed[r, i]] = 1
          queue[++tail] = allowed[r, i]
        }
      }
    }
    return 0
  }
  $1 == "FOLDER" { own[$2] = 1; next }
  $1 == "ROW" {
    line = substr($0, 5)
    split(line, cell, "|")
    n = backticked(cell[2], names)
    m = backticked(cell[4], targets)
    for (i = 1; i <= n; i++) {
      r = names[i]
      rooms[r] = 1
      if (r ~ /^\*\//) {
        pattern[r] = substr(r, 3)
      }
      if (cell[4] ~ /anything/) {
        anything[r] = 1
      }
      for (j = 1; j <= m; j++) {
        if (targets[j] ~ /\/$/) {
          allowed[r, ++count[r]] = targets[j]
        }
      }
    }
    next
  }
  $1 == "SOURCE" {
    if (room_of($2) == "") {
      print $2 ": in no room of " table
      bad++
    }
    next
  }
  $1 == "INCLUDE" {
    where = $2
    sub(/:[^:]*$/, "", where)  # FILE:LINE
    file = where
    sub(/:[0-9]+$/, "", file)
    if (!match($0, /"[^"]*"/)) {
      next
    }
    target = substr($0, RSTART + 1, RLENGTH - 2)
    top = target
    sub(/\/.*/, "", top)
    if (target !~ /\// || !(top in own)) {
      next
    }
    from = room_of(file)
    if (from == "") {
      next
    }
    to = room_of(target)
    if (to == "") {
      print where ": includes \"" target "\", which is in no room"
      bad++
    } else if (!may(from, to)) {
      print where ": includes \"" target "\": `" from "` may not include `" to "`"
      bad++
    }
  }
  END { exit bad > 0 }
'
