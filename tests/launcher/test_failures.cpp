// Failures as the user meets them on the program's own forms: one message
// box per failure, counted through the dialog service, in the program's
// words.
#include "program_fixture.h"

#include "core/write_blocker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace kardeno;
using namespace kardeno::test;

namespace {

class Failures : public ProgramFormsFixture {};

// A measurement saved from the spectrum analyzer (the data trio and the
// ".FFT" export beside it) into a folder that takes no file: one box, which
// names the file and the reason and says that the measurement is kept; no
// file left behind.
TEST_F(Failures, ASaveIntoAReadOnlyFolderShowsOneBox) {
    const std::string dir = TempDir + "/read-only";
    std::filesystem::create_directory(dir);
    for (int instrument : {int(dtScope), int(dtSpectrum)}) {
        SCOPED_TRACE(instrument);
        Dialogs.Clear();
        Dialogs.AnswerFile(dir + "/x1.dat");
        {
            TWriteBlocker blocker(dir, 1);
            MainWindow->SaveDataFileDialog(instrument);
        }
        ASSERT_EQ(Dialogs.Boxes.size(), 1u);
        const std::string& text = Dialogs.Boxes[0].Text;
        EXPECT_EQ(text.rfind("The measurement could not be saved to " + dir + "/x1.", 0), 0u)
            << text;
        EXPECT_NE(text.find("It is still shown and can be saved elsewhere."), std::string::npos)
            << text;
        EXPECT_EQ(text.find("I/O error"), std::string::npos) << text;
        EXPECT_EQ(Dialogs.Boxes[0].Caption, "Error");
        EXPECT_TRUE(std::filesystem::is_empty(dir));
    }
}

} // namespace
