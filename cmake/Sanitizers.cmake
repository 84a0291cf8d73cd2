# Address and undefined-behaviour sanitizers for the whole build; any finding ends the process.
if(LSPENCRYPT_SANITIZE OR LSPENCRYPT_FUZZ)
  set(sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${sanitizer_flags})
  add_link_options(${sanitizer_flags})
endif()
