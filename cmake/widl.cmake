# tessaly_widl(target name): compiles name.idl of the current source directory with widl into
# name.tlb (in the current binary directory) and the C++ header <dir>/name_h.h below
# TESSALY_GENERATED_DIR, where <dir> is the source directory relative to the project's root.
# The custom target `target` builds both; TESSALY_<NAME>_TLB (upper case) names the library.
find_path(TESSALY_WINE_IDL_DIR oaidl.idl
  PATHS /usr/include/wine/wine/windows /usr/include/wine/windows
  NO_CMAKE_FIND_ROOT_PATH
  DOC "The directory of the standard .idl files (libwine-dev)")
# The type libraries are built for the target's pointer size (SYS_WIN32 or SYS_WIN64), against
# Wine's stdole2.tlb of the same size.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(TESSALY_WIDL_BITS -m64)
  set(stdole2_dirs /usr/lib/x86_64-linux-gnu/wine/x86_64-windows /usr/lib/wine/x86_64-windows)
else()
  set(TESSALY_WIDL_BITS -m32)
  set(stdole2_dirs /usr/lib/i386-linux-gnu/wine/i386-windows /usr/lib/wine/i386-windows)
endif()
find_path(TESSALY_STDOLE2_DIR stdole2.tlb
  PATHS ${stdole2_dirs}
  NO_CMAKE_FIND_ROOT_PATH
  DOC "The directory of Wine's stdole2.tlb for the target's pointer size")
if(NOT TESSALY_WINE_IDL_DIR OR NOT TESSALY_STDOLE2_DIR)
  message(FATAL_ERROR "The standard .idl files and stdole2.tlb are needed: bash scripts/install-deps.sh")
endif()

set(TESSALY_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)

function(tessaly_widl target name)
  file(RELATIVE_PATH dir ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  file(MAKE_DIRECTORY ${TESSALY_GENERATED_DIR}/${dir})
  set(idl ${CMAKE_CURRENT_SOURCE_DIR}/${name}.idl)
  set(tlb ${CMAKE_CURRENT_BINARY_DIR}/${name}.tlb)
  set(header ${TESSALY_GENERATED_DIR}/${dir}/${name}_h.h)
  add_custom_command(
    OUTPUT ${tlb} ${header}
    COMMAND ${TESSALY_WIDL} ${TESSALY_WIDL_BITS} -I ${TESSALY_WINE_IDL_DIR} -L ${TESSALY_STDOLE2_DIR}
            -t -o ${tlb} ${idl}
    COMMAND ${TESSALY_WIDL} ${TESSALY_WIDL_BITS} -I ${TESSALY_WINE_IDL_DIR} -h -o ${header} ${idl}
    DEPENDS ${idl}
    COMMENT "widl ${dir}/${name}.idl"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${tlb} ${header})
  string(TOUPPER ${name} upper)
  set(TESSALY_${upper}_TLB ${tlb} CACHE INTERNAL "The type library compiled from ${name}.idl")
endfunction()
