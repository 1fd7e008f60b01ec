# tessaly_widl(target name): compiles name.idl of the current source directory with widl into
# name.tlb (in the current binary directory) and the C++ header <dir>/name_h.h below
# TESSALY_GENERATED_DIR, where <dir> is the source directory relative to the project's root.
# The custom target `target` builds both; TESSALY_<NAME>_TLB (upper case) names the library.
find_path(TESSALY_WINE_IDL_DIR oaidl.idl
  PATHS /usr/include/wine/wine/windows /usr/include/wine/windows
  NO_CMAKE_FIND_ROOT_PATH
  DOC "The directory of the standard .idl files (libwine-dev)")
find_path(TESSALY_STDOLE2_DIR stdole2.tlb
  PATHS /usr/lib/i386-linux-gnu/wine/i386-windows /usr/lib/wine/i386-windows
  NO_CMAKE_FIND_ROOT_PATH
  DOC "The directory of stdole2.tlb (Wine, 32-bit)")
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
    COMMAND ${TESSALY_WIDL} -m32 -I ${TESSALY_WINE_IDL_DIR} -L ${TESSALY_STDOLE2_DIR}
            -t -o ${tlb} ${idl}
    COMMAND ${TESSALY_WIDL} -m32 -I ${TESSALY_WINE_IDL_DIR} -h -o ${header} ${idl}
    DEPENDS ${idl}
    COMMENT "widl ${dir}/${name}.idl"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${tlb} ${header})
  string(TOUPPER ${name} upper)
  set(TESSALY_${upper}_TLB ${tlb} CACHE INTERNAL "The type library compiled from ${name}.idl")
endfunction()
