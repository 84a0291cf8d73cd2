# Cross-building the Windows tool (64-bit) with Debian's MinGW-w64:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#     -DwxWidgets_CONFIG_EXECUTABLE=<prefix of a wxWidgets built for Windows>/bin/wx-config
# scripts/build-windows does all of it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(LSPENCRYPT_TRIPLE x86_64-w64-mingw32)

# The posix thread model, for std::thread and std::mutex; winpthread is linked statically. The
# wxWidgets library must come from the same compiler.
find_program(LSPENCRYPT_MINGW_CXX NAMES ${LSPENCRYPT_TRIPLE}-g++-posix ${LSPENCRYPT_TRIPLE}-g++ REQUIRED)
find_program(LSPENCRYPT_MINGW_CC NAMES ${LSPENCRYPT_TRIPLE}-gcc-posix ${LSPENCRYPT_TRIPLE}-gcc REQUIRED)
set(CMAKE_CXX_COMPILER ${LSPENCRYPT_MINGW_CXX} CACHE FILEPATH "")
set(CMAKE_C_COMPILER ${LSPENCRYPT_MINGW_CC} CACHE FILEPATH "")
set(CMAKE_RC_COMPILER ${LSPENCRYPT_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${LSPENCRYPT_TRIPLE})
# The wxWidgets build lives outside the system root; its libraries are searched for there too.
if(wxWidgets_CONFIG_EXECUTABLE)
  get_filename_component(LSPENCRYPT_WX_PREFIX "${wxWidgets_CONFIG_EXECUTABLE}" DIRECTORY)
  get_filename_component(LSPENCRYPT_WX_PREFIX "${LSPENCRYPT_WX_PREFIX}" DIRECTORY)
  list(APPEND CMAKE_FIND_ROOT_PATH "${LSPENCRYPT_WX_PREFIX}")
  # The library may be configured for another prefix than the folder it was installed into.
  set(wxWidgets_CONFIG_OPTIONS --prefix=${LSPENCRYPT_WX_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows gives a 64-bit program only a 16-byte aligned stack, but GCC may spill AVX2 registers
# with aligned moves as if it were 32-byte aligned, and the gamma's AVX2 path would then fault.
# The assembler writes unaligned moves instead, which cost nothing on processors with AVX2.
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
# One .exe that runs alone: the C++ and GCC runtimes are linked in, not loaded as DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
