if(TARGET brisolde)
  kestrana_fuzz_target(UpdateFeedFuzz LIBS brisolde Qt6::Core)
endif()
