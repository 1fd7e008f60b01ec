# What the mingw-w64 cross builds share; the toolchain file that includes this sets
# TESSALY_MINGW_PREFIX (the compilers' prefix) and TESSALY_WINEARCH (win32 or win64).
set(CMAKE_SYSTEM_NAME Windows)

# The POSIX thread model: GoogleTest needs std::mutex, which the win32 model lacks. The
# threads library is linked statically like the rest of the runtime.
set(CMAKE_C_COMPILER ${TESSALY_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TESSALY_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TESSALY_MINGW_PREFIX}-windres)
set(TESSALY_WIDL ${TESSALY_MINGW_PREFIX}-widl CACHE STRING "The IDL compiler")

set(CMAKE_FIND_ROOT_PATH /usr/${TESSALY_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Test programs run under Wine in a prefix of their own inside the build tree, so that nothing
# touches a user's own prefix. scripts/test-windows.sh prepares it and provides the display.
set(TESSALY_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "The Wine prefix of the tests")
set(CMAKE_CROSSCOMPILING_EMULATOR
    env WINEPREFIX=${TESSALY_WINEPREFIX} WINEARCH=${TESSALY_WINEARCH} WINEDEBUG=-all
    "WINEDLLOVERRIDES=mscoree,mshtml=" wine
    CACHE STRING "Runs the Windows programs")

# zlib (libz-mingw-w64-dev) is linked statically too, so that no zlib1.dll has to travel with
# the programs.
set(ZLIB_USE_STATIC_LIBS ON)
