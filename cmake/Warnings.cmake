# Warnings, sanitizers and the fuzzing flags, applied to every target of the project.
add_compile_options(-Wall -Wextra -Wpedantic)
if(KESTRANA_WERROR)
  add_compile_options(-Werror)
endif()

# g++ leaves float-to-integer overflow out of "undefined"; name it so both compilers check it.
set(KESTRANA_SANITIZERS address,undefined,float-cast-overflow)
if(KESTRANA_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,${KESTRANA_SANITIZERS} -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=${KESTRANA_SANITIZERS})
elseif(KESTRANA_SANITIZE)
  add_compile_options(-fsanitize=${KESTRANA_SANITIZERS} -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=${KESTRANA_SANITIZERS})
endif()

# Where the real-world sample files live, for the corpus tests (they skip when it is absent).
set(KESTRANA_DEFAULT_CORPUS_DIR "${PROJECT_SOURCE_DIR}/../shared/fixtures")

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND (KESTRANA_FUZZ OR KESTRANA_SANITIZE))
  add_compile_options(-fsanitize-ignorelist=${CMAKE_CURRENT_LIST_DIR}/ubsan-ignorelist.txt)
endif()
