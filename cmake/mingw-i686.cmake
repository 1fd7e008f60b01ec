# Cross build for 32-bit Windows with mingw-w64 (the VB6 IDE is a 32-bit program).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TESSALY_MINGW_PREFIX i686-w64-mingw32)
set(TESSALY_WINEARCH win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
