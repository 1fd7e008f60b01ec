#!/usr/bin/env bash
# Reads `tessaly-find --outline` on standard input and prints what a tree view shows of it: per
# node its indentation, its text and, after a tab, its picture key (as standin-probe prints it).
set -euo pipefail
sed -E 's/^( *)[a-z]+ "((\\.|[^"\\])*)" .*image=([A-Za-z]+).*$/\1\2\t\4/; s/\\"/"/g; s/\\\\/\\/g'
