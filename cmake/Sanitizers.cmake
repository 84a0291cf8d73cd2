# Address and undefined-behaviour sanitizers for the whole build; any finding ends the process.
if(LSPENCRYPT_SANITIZE OR LSPENCRYPT_FUZZ)
  set(sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${sanitizer_flags})
  add_link_options(${sanitizer_flags})
endif()
# Coverage instrumentation for libFuzzer in every library, not only in the targets.
if(LSPENCRYPT_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
# ThreadSanitizer for the worker threads and the random source they share; it cannot be combined
# with AddressSanitizer, so it gets a build of its own.
if(LSPENCRYPT_TSAN)
  if(LSPENCRYPT_SANITIZE OR LSPENCRYPT_FUZZ)
    message(FATAL_ERROR "LSPENCRYPT_TSAN cannot be combined with LSPENCRYPT_SANITIZE or LSPENCRYPT_FUZZ")
  endif()
  set(thread_sanitizer_flags -fsanitize=thread -fno-omit-frame-pointer)
  add_compile_options(${thread_sanitizer_flags})
  add_link_options(${thread_sanitizer_flags})
endif()
