#!/usr/bin/env bash
# Makes the sample Office document examples/Ledger.xlsm: a macro-enabled workbook whose VBA
# project holds the standard and class modules of the sample VB6 projects and a ThisWorkbook.
# Usage: bash scripts/make-sample-document.sh
set -euo pipefail
cd "$(dirname "$0")/.."

TESSALY_SKIP_WINDOWS=1 bash scripts/install-deps.sh >&2
cmake -S . -B build/sample -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/sample --target tessaly-office-sample >&2

build/sample/tools/office_sample/tessaly-office-sample examples/Ledger.xlsm LedgerBook \
  examples/Ledger/modStartup.bas examples/Ledger/CAccount.cls examples/Shared/modShared.bas \
  examples/LedgerKit/modKit.bas examples/LedgerKit/CStatement.cls
echo "wrote examples/Ledger.xlsm"
