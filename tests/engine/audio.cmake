# Input, sound-effect and music tests: Ogg fixtures made with sox at build time, and the
# tests that need an environment of their own (an ALSA set-up in HOME, the focus lock).
if(WIN32)
  set(zv_audio_dir ${CMAKE_CURRENT_BINARY_DIR}/audio)
  file(MAKE_DIRECTORY ${zv_audio_dir})
  find_program(ZV_SOX sox REQUIRED)

  # name, sox arguments before the output file, sox effects after it
  set(zv_audio_fixtures)
  function(zv_audio_fixture name format effects)
    set(out ${zv_audio_dir}/${name})
    separate_arguments(format_args UNIX_COMMAND "${format}")
    separate_arguments(effect_args UNIX_COMMAND "${effects}")
    add_custom_command(OUTPUT ${out}
      COMMAND ${ZV_SOX} -n ${format_args} ${out} ${effect_args}
      COMMENT "Making ${name}" VERBATIM)
    set(zv_audio_fixtures ${zv_audio_fixtures} ${out} PARENT_SCOPE)
  endfunction()
  # 1 s, 22050 samples
  zv_audio_fixture(tone_mono_22050.ogg "-r 22050 -c 1" "synth 1 sine 440")
  # 3 s at the lowest quality: one read of the file decodes to more than one buffer holds
  zv_audio_fixture(tone_stereo_low.ogg "-r 44100 -c 2 -C -1" "synth 3 sine 440 sine 660")
  # 1 s to play through the device
  zv_audio_fixture(tone_play.ogg "-r 44100 -c 2" "synth 1 sine 440 vol 0.5")
  zv_audio_fixture(effect.wav "-r 22050 -c 1 -b 16" "synth 0.1 sine 880")
  add_custom_target(engine_audio_fixtures DEPENDS ${zv_audio_fixtures})

  # HOME folders: one whose ALSA default device writes to a file, one with no device at all.
  function(zv_audio_home name)
    set(home ${zv_audio_dir}/home-${name})
    file(MAKE_DIRECTORY ${home})
    file(WRITE ${home}/.asoundrc
      "pcm.!default {\n  type plug\n  slave {\n    pcm \"zvfile\"\n    format S16_LE\n"
      "    rate 44100\n    channels 2\n  }\n}\n"
      "pcm.zvfile {\n  type file\n  slave.pcm \"null\"\n  file \"${home}/out.raw\"\n"
      "  format \"raw\"\n}\n")
  endfunction()
  file(MAKE_DIRECTORY ${zv_audio_dir}/home-none)

  # name (source file without .cpp), HOME folder or "", extra test properties. A test with a
  # HOME gets Wine's ALSA driver alone: with the PulseAudio one tried first, a machine with a
  # sound server would play there, and every process that tries it writes its runtime link
  # into the HOME.
  function(zv_audio_test name home)
    set(props ${ARGN})
    if(home)
      list(APPEND props ENVIRONMENT "HOME=${home}" ENVIRONMENT_MODIFICATION "ZV_WINE_DLLS_OFF=set:winepulse.drv")
    endif()
    zv_add_test(engine_${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp LIBS mirq
      DEFINITIONS ZV_AUDIO_FIXTURES="Z:${zv_audio_dir}" ZV_AUDIO_HOME="Z:${home}"
      PROPERTIES ${props})
    add_dependencies(engine_${name} engine_audio_fixtures)
  endfunction()

  # The decoder test is picked up by the glob; it only needs the fixtures.
  if(TARGET engine_wtest_BgmDecoder)
    target_compile_definitions(engine_wtest_BgmDecoder PRIVATE ZV_AUDIO_FIXTURES="Z:${zv_audio_dir}")
    add_dependencies(engine_wtest_BgmDecoder engine_audio_fixtures)
  endif()

  # Every test that shows a window can take the focus the key test needs: it runs alone.
  zv_audio_test(atest_InputKeyboard "" RESOURCE_LOCK focus RUN_SERIAL TRUE)
  # One test that opens the audio device at a time: the cases of one executable share its
  # HOME and output file, and all of them the prefix's one record of the device, which
  # the first process to open it writes.
  zv_audio_home(sound)
  zv_audio_test(atest_Sound ${zv_audio_dir}/home-sound RESOURCE_LOCK audio)
  zv_audio_home(bgm)
  zv_audio_test(atest_BgmPlayer ${zv_audio_dir}/home-bgm RESOURCE_LOCK audio)
  zv_audio_test(atest_AudioNoDevice ${zv_audio_dir}/home-none RESOURCE_LOCK audio)
endif()
