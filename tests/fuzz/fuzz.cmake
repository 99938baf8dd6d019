kardeno_add_fuzz(fuzz_numbers kplatform)
kardeno_add_fuzz(fuzz_inifile kplatform)
kardeno_add_fuzz(fuzz_bmp kplatform)
kardeno_add_fuzz(fuzz_calfile kdriver)
