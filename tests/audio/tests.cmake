# The song tests make their Ogg Vorbis files with the sound tool's encoder.
target_link_libraries(test_${name} PRIVATE synth_core)
