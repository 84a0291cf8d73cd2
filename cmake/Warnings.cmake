# The warning flags for the compiler at hand; -DLSPENCRYPT_WERROR=ON makes them errors.
add_library(lspencrypt_warnings INTERFACE)
if(MSVC)
  target_compile_options(lspencrypt_warnings INTERFACE /W4 $<$<BOOL:${LSPENCRYPT_WERROR}>:/WX>)
elseif(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(lspencrypt_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    $<$<BOOL:${LSPENCRYPT_WERROR}>:-Werror>)
endif()
