// A QApplication for the tests that need one (fonts, widgets). Linked into
// every test program of this folder; costs nothing until called.
#pragma once

// Creates the process's QApplication on first call (on the offscreen platform
// unless QT_QPA_PLATFORM says otherwise); later calls do nothing. The
// application is deleted after the last test.
void kardeno_test_EnsureQtApp();
