# One fuzz target per reader of outside input (README.md in this folder).
kardeno_add_fuzz(fuzz_numbers kplatform)
kardeno_add_fuzz(fuzz_inifile kplatform)
kardeno_add_fuzz(fuzz_bmp kplatform)
kardeno_add_fuzz(fuzz_wav kplatform)
# The documents entry of the user's user-dirs.dirs.
kardeno_add_fuzz(fuzz_userdirs kplatform)
kardeno_add_fuzz(fuzz_instance kcore)
kardeno_add_fuzz(fuzz_settings kcore)
kardeno_add_fuzz(fuzz_appset kcore)
kardeno_add_fuzz(fuzz_commemo kcomponents)
kardeno_add_fuzz(fuzz_calfile kdriver)
kardeno_add_fuzz(fuzz_firmware kdriver)
kardeno_add_fuzz(fuzz_eeprom kdriver)
kardeno_add_fuzz(fuzz_usbanswers kdriver ksim)

# Writes the seed corpora with the program's own writers (not a test).
add_executable(fuzz_make_corpus ${CMAKE_CURRENT_LIST_DIR}/make_corpus.cpp)
target_link_libraries(fuzz_make_corpus PRIVATE kcore kdriver ksim kardeno_warnings)
set_target_properties(fuzz_make_corpus PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
kardeno_add_fuzz(fuzz_binarydata kinstruments)
kardeno_add_fuzz(fuzz_textdata kinstruments)
kardeno_add_fuzz(fuzz_textlog kinstruments)
kardeno_add_fuzz(fuzz_valuesini kinstruments)
# The generator's settings section and presets, and the waveform loader's data files.
kardeno_add_fuzz(fuzz_genini kinstruments)
kardeno_add_fuzz(fuzz_arbwave kinstruments)
# The measurement trio (settings + data file), opened, saved and reopened.
kardeno_add_fuzz(fuzz_measurement kinstruments)
add_executable(fuzz_make_measurement_corpus ${CMAKE_CURRENT_LIST_DIR}/make_measurement_corpus.cpp)
target_link_libraries(fuzz_make_measurement_corpus PRIVATE kinstruments kardeno_warnings)
set_target_properties(fuzz_make_measurement_corpus PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
# The spectrum values window's sections of a settings file.
kardeno_add_fuzz(fuzz_spectwndini kinstruments)
# The voltmeter's sections of a settings file.
kardeno_add_fuzz(fuzz_voltini kinstruments)
# The voltmeter's frequency-range captions (language texts) and their probing.
kardeno_add_fuzz(fuzz_rangecaptions kinstruments)
