kardeno_add_fuzz(fuzz_bmp kplatform)
