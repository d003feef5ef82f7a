# The check of compiled effects is tried on what the effect build writes.
if(TARGET engine_test_MirqShaderFile)
  target_link_libraries(engine_test_MirqShaderFile PRIVATE fxbuild_core)
endif()
