# Test pictures of the graphics tests, made at build time (8-bit PNGs, as D3DX reads them).
if(WIN32)
  find_program(ZV_CONVERT convert REQUIRED)
  set(gfx_dir ${CMAKE_CURRENT_BINARY_DIR}/graphics)
  file(MAKE_DIRECTORY ${gfx_dir})
  # font.png: a 16 × 8 grid of 16-pixel cells, cell (column, row) coloured (16 column, 32 row, 255).
  # quad.png: 64 × 64 in quarters, red top-left, green top-right, yellow bottom-left, blue bottom-right.
  # solid.png: 100 × 50 white.
  add_custom_command(OUTPUT ${gfx_dir}/font.png ${gfx_dir}/quad.png ${gfx_dir}/solid.png
    COMMAND ${ZV_CONVERT} -size 16x8 xc:black -channel R -fx "i*16/255" -channel G -fx "j*32/255"
            -channel B -fx 1 +channel -scale 1600% PNG32:${gfx_dir}/font.png
    COMMAND ${ZV_CONVERT} -size 32x32 xc:red xc:lime +append "(" -size 32x32 xc:yellow xc:blue +append ")"
            -append +repage PNG32:${gfx_dir}/quad.png
    COMMAND ${ZV_CONVERT} -size 100x50 xc:white PNG32:${gfx_dir}/solid.png
    VERBATIM)
  add_custom_target(gfx_test_pictures DEPENDS ${gfx_dir}/font.png ${gfx_dir}/quad.png ${gfx_dir}/solid.png)
  foreach(name GraphicInit GraphicDevice SpriteTable SpriteDraw SpriteText RenderTargetPair LightFogCamera Shader)
    if(TARGET engine_wtest_${name})
      add_dependencies(engine_wtest_${name} gfx_test_pictures)
      target_compile_definitions(engine_wtest_${name} PRIVATE ZV_GFX_PICTURES="Z:${gfx_dir}")
    endif()
  endforeach()
endif()

# The shader test loads the game's compiled model effect from the game folder.
if(TARGET engine_wtest_Shader AND TARGET game_assets)
  add_dependencies(engine_wtest_Shader game_assets)
  target_compile_definitions(engine_wtest_Shader PRIVATE ZV_GAME_DIR="Z:${CMAKE_BINARY_DIR}/game")
endif()
