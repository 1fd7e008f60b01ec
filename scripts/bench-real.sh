#!/usr/bin/env bash
# Prints the benchmark's figures on real VB6 code: the projects of the checkouts given, with
# exactly the module files they name, copied into build/bench-real/data (tessaly-bench-export),
# searched by tessaly-find through one group of all of them and by rg over the same folder.
#   bash scripts/bench-real.sh [--repeat N] SOURCE...
# A SOURCE is a checkout's folder, or a git directory without a work tree (a bare clone or a
# mirror), whose project and module files are taken from HEAD.
set -euo pipefail
cd "$(dirname "$0")/.."

repeat=7
sources=()
while [ $# -gt 0 ]; do
  case $1 in
    --repeat) repeat=${2:?--repeat takes a number}; shift 2 ;;
    -h | --help) sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "bench-real.sh: unknown option $1" >&2; exit 2 ;;
    *) [ -d "$1" ] || { echo "bench-real.sh: $1 is not a folder" >&2; exit 2; }
       sources+=("$(cd "$1" && pwd)"); shift ;;
  esac
done
[ ${#sources[@]} -gt 0 ] || { echo "usage: bash scripts/bench-real.sh [--repeat N] SOURCE..." >&2; exit 2; }

TESSALY_SKIP_WINDOWS=1 bash scripts/install-deps.sh >&2
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench --target tessaly-bench tessaly-bench-export tessaly-find >&2

work=$(pwd)/build/bench-real
rm -rf "$work"
mkdir -p "$work/src"
# The name a source goes by: its folder's, or for a git directory named repo or .git, the name
# of the folder that holds it.
name_of() {
  local dir=$1 base
  base=$(basename "$dir")
  case $base in repo | .git) base=$(basename "$(dirname "$dir")") ;; esac
  [ "$base" = repo ] && base=$(basename "$(dirname "$(dirname "$dir")")")
  echo "$base"
}
echo "sources:"
trees=()
for source in "${sources[@]}"; do
  name=$(name_of "$source")
  if [ "$(git -C "$source" rev-parse --is-bare-repository 2>/dev/null)" = true ] ||
    { [ -f "$source/HEAD" ] && [ -d "$source/objects" ]; }; then
    # A git directory: check out only the project and module files (a mirror may lack large
    # files of other kinds).
    tree=$work/src/$name
    mkdir -p "$tree"
    git --git-dir="$source" ls-tree -r -z --name-only HEAD |
      grep -zaiE '\.(vbp|vbg|frm|bas|cls|ctl|dsr|pag|dob)$' >"$work/files.$name" || true
    GIT_INDEX_FILE=$work/index.$name git --git-dir="$source" --work-tree="$tree" checkout HEAD \
      --pathspec-from-file="$work/files.$name" --pathspec-file-nul >/dev/null 2>&1
    commit=$(git --git-dir="$source" rev-parse HEAD)
  else
    tree=$source
    commit=$(git -C "$source" rev-parse HEAD 2>/dev/null || echo "not a git checkout")
  fi
  echo "  $name $commit"
  trees+=("$tree")
done
build/bench/bench/tessaly-bench-export "$work/data" "${trees[@]}"
echo
build/bench/bench/tessaly-bench "$work/data" --label "real code" --documents 0 --repeat "$repeat"
