# Cross build for 64-bit Windows with mingw-w64: the add-in for the 64-bit VBA editor of 64-bit
# Office (VB6 is 32-bit only: the 32-bit build serves it) and the command-line finder.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TESSALY_MINGW_PREFIX x86_64-w64-mingw32)
set(TESSALY_WINEARCH win64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
