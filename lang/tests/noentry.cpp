// A language module without its entry points.
extern "C" __attribute__((visibility("default"))) int LanguageModuleVersion() {
    return 1;
}
