# Cross build for 64-bit Windows with mingw-w64: the command-line finder (the add-in itself is
# 32-bit, as the VB6 IDE is).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TESSALY_MINGW_PREFIX x86_64-w64-mingw32)
set(TESSALY_WINEARCH win64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
