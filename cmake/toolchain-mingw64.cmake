# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix threads), against the libraries that
# scripts/windows_deps.sh builds into CORVELA_WINDOWS_DEPS (the prefix it prints).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_corvela_triple x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${_corvela_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_corvela_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_corvela_triple}-windres)

if(NOT CORVELA_WINDOWS_DEPS AND DEFINED ENV{CORVELA_WINDOWS_DEPS})
  set(CORVELA_WINDOWS_DEPS "$ENV{CORVELA_WINDOWS_DEPS}")
endif()
if(NOT CORVELA_WINDOWS_DEPS)
  # Builds them on first use (minutes), else only names the cached prefix.
  execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/windows_deps.sh
                  OUTPUT_VARIABLE CORVELA_WINDOWS_DEPS OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE _corvela_deps_result)
  if(NOT _corvela_deps_result EQUAL 0 OR NOT IS_DIRECTORY "${CORVELA_WINDOWS_DEPS}")
    message(FATAL_ERROR "scripts/windows_deps.sh failed: the Windows libraries are not built")
  endif()
endif()
set(CORVELA_WINDOWS_DEPS "${CORVELA_WINDOWS_DEPS}" CACHE PATH "Prefix of the cross-built Windows libraries")
# try_compile runs in a project of its own: hand the setting down.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CORVELA_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${_corvela_triple} ${CORVELA_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the prefix's .pc files, never the machine's own.
set(ENV{PKG_CONFIG_LIBDIR} "${CORVELA_WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# The C and C++ runtimes and winpthreads linked in, so each executable runs without DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# CTest runs the Windows programs under Wine, with a prefix and a display kept in the build folder.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine_run.sh ${CMAKE_BINARY_DIR}/wine)
