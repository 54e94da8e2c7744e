if(TARGET kestrana_core)
  kestrana_fuzz_target(ScanFileFuzz LIBS kestrana_core)
endif()
