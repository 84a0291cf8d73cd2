# Two builds of one commit give the same bytes wherever they are made: no folder of the build
# machine is written into the program (file names in assertions and debug information are made
# relative to the source and build trees), and a Windows .exe carries no link time and no symbols.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  # The later map wins where both apply: the build tree usually lies inside the source tree.
  add_compile_options(
    -ffile-prefix-map=${CMAKE_SOURCE_DIR}=.
    -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
  # A wxWidgets outside the system's folders (the Windows build's) is named by its place in the
  # cache, which is the builder's.
  if(LSPENCRYPT_WX_PREFIX)
    add_compile_options(-ffile-prefix-map=${LSPENCRYPT_WX_PREFIX}=wx)
  endif()
endif()
if(MINGW)
  # The PE header's time stamp is left 0: Windows does not read it.
  add_link_options(-Wl,--no-insert-timestamp)
  add_link_options($<$<CONFIG:Release>:-s>)
endif()
