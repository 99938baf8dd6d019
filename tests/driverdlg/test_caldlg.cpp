// The calibration dialog headless on a driver: layout, showing and Cancel,
// Open (with its failures), Save, Apply, the keys for the oscilloscope, the
// calibration check's proposal and the report on the PDF printer.
#include "driverdlg_fixture.h"

#include "driverdlg/caldlg.h"
#include "platform/keys.h"
#include "platform/printers.h"
#include "platform/support_controls.h"
#include "platform/support_later.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kardeno::test {
namespace {

// A source that fails when the reader reaches the n-th section.
class TFailingSource : public TCalibrationSource {
public:
    TFailingSource(std::unique_ptr<TCalibrationSource> inner, int failAt)
        : Inner(std::move(inner)), FailAt(failAt) {}
    std::string ReadString(const std::string& s, const std::string& k,
                           const std::string& d) const override {
        return Inner->ReadString(s, k, d);
    }
    int32_t ReadInteger(const std::string& s, const std::string& k, int32_t d) const override {
        // Sections are counted by a change of name between integer reads, so a section's keys
        // count once as long as they are read together. Reads through ReadString do not count.
        if (s != Last) {
            Last = s;
            // Throws on equality only, so one failure per source: the sections before it are
            // delivered normally, which is how a load breaks off half way.
            if (++Sections == FailAt) throw EInOutError("read error", 5);
        }
        return Inner->ReadInteger(s, k, d);
    }
    std::unique_ptr<TCalibrationSource> Inner;
    int FailAt;
    // Mutable because the reading methods of the interface are const.
    mutable int Sections = 0;
    mutable std::string Last;
};

// Replaces the two steps in which the dialog depends on its surroundings: opening a calibration
// source and identifying the instrument again.
class TTestCalDialog : public TCalibrationDialog {
public:
    using TCalibrationDialog::TCalibrationDialog;
    // 0 leaves the real source as it is; n makes the n-th section fail. It is looked at when a
    // file is opened, so it can change between loads.
    int FailAtSection = 0;
    bool Found = true;
    int Identifications = 0;

protected:
    std::unique_ptr<TCalibrationSource> OpenCalibrationSource(const std::string& name) override {
        auto source = TCalibrationDialog::OpenCalibrationSource(name);
        if (FailAtSection == 0) return source;
        return std::make_unique<TFailingSource>(std::move(source), FailAtSection);
    }
    bool IdentifyAgain() override {
        ++Identifications;
        return Found;
    }
};

class CalibrationDialogTest : public DriverDialogFixture {
protected:
    void SetUp() override {
        DriverDialogFixture::SetUp();
        // No instrument has been searched, so the limits are set by hand. They are wide enough for
        // Make's values, which run from 111 to 6602.
        Hw->lGainMinimum = Hw->lOffsetMinimum = -32768;
        Hw->lGainMaximum = Hw->lOffsetMaximum = 32767;
        Hw->wSerialNumber = 1234;
        Hw->wFeatures = 3;
    }
    void TearDown() override {
        // The dialog works on the driver, so it is freed before the base fixture destroys Hw.
        if (Dlg) Dlg->Free();
        // The hooks are shared by all dialogs and may hold lambdas that refer to a finished test's
        // local variables.
        CalibrationDialogHooks() = {};
        DriverDialogFixture::TearDown();
    }
    // Builds the dialog with a known table and shows it without a modal loop. The tables are
    // filled before FormShow, which carries them into the grid. Dlg is overwritten here, so a test
    // that calls this twice frees the first dialog itself.
    TTestCalDialog* Make() {
        Dlg = new TTestCalDialog(nullptr, Hw.get());
        Dlg->SetTexts("unreadable", "other instrument", "not found");
        Dlg->sWriteErrorText = "cannot write";
        for (int r = 1; r <= 15; ++r)
            for (int k = 1; k <= 10; ++k)
                for (int i = 1; i <= 2; ++i) {
                    // Each cell gets its own number, so a mixed-up index shows: row 2, range 3,
                    // index 2 holds gain 232 and offset 5232.
                    Dlg->CalibrationTable[r][k].Gains[i] = r * 100 + k * 10 + i;
                    Dlg->CalibrationTable[r][k].Offsets[i] = 5000 + r * 100 + k * 10 + i;
                }
        Dlg->FormShow(Dlg);
        return Dlg;
    }
    // The grid is the table turned round: a table row takes four grid columns, two gains and two
    // offsets, and the range picks the grid row.
    std::string Cell(int row, int range, bool gain, int index) const {
        return Dlg->CalibrationGrid->Cells(Dlg->GridCol(row, gain, index), Dlg->GridRow(range));
    }
    std::string WriteFile(const std::string& name, const std::string& text) {
        const std::string path = TempDir + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    // The grid's texts of every value cell.
    std::string GridText() const {
        std::string all;
        // Starts behind the title column and the three heading rows.
        for (int c = 1; c < Dlg->CalibrationGrid->ColCount(); ++c)
            for (int r = 3; r < Dlg->CalibrationGrid->RowCount(); ++r)
                all += Dlg->CalibrationGrid->Cells(c, r) + ",";
        return all;
    }
    TTestCalDialog* Dlg = nullptr;
};

TEST_F(CalibrationDialogTest, GridAndButtonsLayout) {
    Make();
    TCalibrationGrid* g = Dlg->CalibrationGrid;
    EXPECT_EQ(g->Width(), 5 * 70 + 8 * g->GridLineWidth() + 10);
    EXPECT_EQ(g->ColCount(), 1 + 4 * 15);
    EXPECT_EQ(g->RowCount(), 3 + 10);
    EXPECT_EQ(g->Height(), g->RowCount() * (20 + g->GridLineWidth()) + g->GridLineWidth() + 2);
    // The buttons stand as far from the grid as the grid from the dialog's edge, hence its Left
    // twice.
    const int left = g->Left() + g->Width() + g->Left();
    const int gap = Dlg->CancelButton->Top() - (Dlg->OKButton->Top() + Dlg->OKButton->Height());
    // The distance between OK and Cancel is the unit: three of them set the file buttons apart,
    // one separates each button from the next.
    int top = Dlg->CancelButton->Top() + Dlg->CancelButton->Height() + 3 * gap;
    for (TButton* b : {Dlg->OpenButton, Dlg->SaveButton, Dlg->ApplyButton, Dlg->CheckCalButton}) {
        EXPECT_EQ(b->Left(), left);
        EXPECT_EQ(b->Top(), top);
        top += b->Height() + gap;
    }
    EXPECT_EQ(Dlg->OKButton->Left(), left);
    EXPECT_EQ(Dlg->ClientWidth(), left + Dlg->OKButton->Width() + g->Left());
    // Under the grid one line for the warning about a refused value.
    const TLabel* line = Dlg->ValueWarning;
    EXPECT_EQ(line->Left(), g->Left());
    EXPECT_EQ(line->Top(), g->Top() + g->Height() + 4);
    EXPECT_GT(line->Height(), 0);
    // The same margin is left above the grid and below the warning line.
    EXPECT_EQ(Dlg->ClientHeight(), 2 * g->Top() + g->Height() + 4 + line->Height());
    EXPECT_FALSE(Dlg->CheckCalButton->Visible());
    EXPECT_FALSE(Dlg->HelpButton->Visible());
    EXPECT_EQ(CalibrationRowTitles[3], "DC Level Offset");
    EXPECT_EQ(g->ChannelCaptions(15), "Function Generator");
}

TEST_F(CalibrationDialogTest, LoadThenCancelRestoresTheShowing) {
    Make();
    EXPECT_EQ(Cell(2, 3, false, 2), "5232");
    // One key only, for row 2 and range 3. Every other value has to come from the default.
    const std::string path = WriteFile("a.CAL", "[Common]\nInstrument type=KX520\n"
                                                "[Ch2 0.800]\nCalibration offset 2=77\n");
    EXPECT_TRUE(Dlg->LoadCalibrationFile(path));
    EXPECT_EQ(Dlg->CalibrationTable[2][3].Offsets[2], 77);
    EXPECT_EQ(Cell(2, 3, false, 2), "77");
    // The limits -32768 and 32767 lie evenly round zero, so the midpoint in whole numbers is 0.
    EXPECT_EQ(Dlg->CalibrationTable[1][1].Gains[1], 0) << "a missing key: the midpoint";
    Dlg->SetModalResult(mrCancel);
    // Starts with another value than the expected one, so that caHide can only come from
    // FormClose.
    TCloseAction action = caFree;
    Dlg->FormClose(Dlg, action);
    EXPECT_EQ(action, caHide);
    // Cancel brings back the table of the last FormShow, 5000 + 200 + 30 + 2; the grid follows
    // when the dialog is shown again.
    EXPECT_EQ(Dlg->CalibrationTable[2][3].Offsets[2], 5232);
    Dlg->FormShow(Dlg);
    EXPECT_EQ(Cell(2, 3, false, 2), "5232");
}

TEST_F(CalibrationDialogTest, OkTakesEveryRowFromTheGrid) {
    Make();
    // The last row and range, so that a transfer ending one step early would be noticed.
    Dlg->CalibrationGrid->SetCell(Dlg->GridCol(15, true, 2), Dlg->GridRow(10), "4321");
    Dlg->SetModalResult(mrOk);
    TCloseAction action = caFree;
    Dlg->FormClose(Dlg, action);
    EXPECT_EQ(Dlg->CalibrationTable[15][10].Gains[2], 4321);
    // An emptied cell keeps the dialog open and the table as it was.
    Dlg->CalibrationGrid->SetCell(Dlg->GridCol(1, true, 1), Dlg->GridRow(1), "");
    action = caHide;
    Dlg->FormClose(Dlg, action);
    EXPECT_EQ(action, caNone);
    EXPECT_EQ(Dialogs.Beeps.size(), 1u);
    EXPECT_EQ(Dlg->CalibrationTable[1][1].Gains[1], 111);
    // Counting replaces the real application here; one call is expected after both tables have
    // been copied.
    Hw->bCountApplications = true;
    Dlg->CopyTablesTo(*Hw);
    EXPECT_EQ(Hw->Applications, 1);
    EXPECT_EQ(Hw->GainTable[15][10][2], 4321);
    EXPECT_EQ(Hw->OffsetTable[2][3][2], 5232);
}

// What the user types into a cell over 2160 (limits 0..4095 here), the cell
// and the line under the grid while typing, and what OK stores: a refused
// keystroke is taken back and the line says which values the column takes,
// the rest of the edit stays; a cell left with no value of the range keeps
// OK from closing the dialog, which says why, until the user finishes it.
TEST_F(CalibrationDialogTest, ARefusedValueSaysWhyAndKeepsTheRestOfTheEdit) {
    Hw->lGainMinimum = 0;
    // Only the gain limits are narrowed, and before the dialog is made; the edited cell is a gain.
    Hw->lGainMaximum = 4095;
    const std::string why = "Enter a value between 0 and 4095";
    struct Case {
        const char* Keys;
        const char* Typed; // the cell and the line after the keys
        const char* Line;
        const char* Finish; // typed after a first OK that the dialog refused
        int32_t Stored;
        size_t Beeps;
    } cases[] = {
        {"12a", "12", "why", "", 12, 1},     // the letter taken back
        {"99999", "999", "why", "", 999, 2}, // past 4095 twice: the 4th and 5th 9
        {"40", "40", "", "", 40, 0},
        {"", "", "", "7", 7, 1}, // emptied: OK refused, then finished
    };
    // Kept in a local variable instead of Dlg, so TearDown does not know it and the test frees it
    // at the end.
    auto* dlg = kardeno::Create<TTestCalDialog>(nullptr, Hw.get());
    TCalibrationGrid* g = dlg->CalibrationGrid;
    const int col = dlg->GridCol(1, true, 1), row = dlg->GridRow(2);
    auto type = [&](const char* keys) {
        for (const char* k = keys; *k; ++k) {
            const char ch = *k;
            // Qt's codes for letters are those of the capitals, while the digits' codes equal
            // their characters. The text passed along still holds the character as typed.
            const int key = ch >= 'a' && ch <= 'z' ? Qt::Key_A + (ch - 'a') : ch;
            PressKey(dlg->Widget(), key, {}, QString(QChar(ch)));
        }
    };
    // A click in the middle of the button takes the same way as the user's, including what happens
    // when the grid loses an open edit.
    auto clickOk = [&] {
        const TButton* ok = dlg->OKButton;
        ClickAt(dlg, TPoint(ok->Left() + ok->Width() / 2, ok->Top() + ok->Height() / 2));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Keys);
        dlg->CalibrationTable[1][2].Gains[1] = 2160;
        Dialogs.Clear();
        std::string typed, line, lineAfterOk;
        bool stayedOpen = false;
        // ShowModal blocks until the dialog closes, so the typing is queued beforehand and runs
        // inside it. Capturing by reference works because ShowModal returns before these variables
        // go out of scope.
        Later([&] {
            g->SetFocus();
            g->SetCol(col);
            g->SetRow(row);
            type(c.Keys);
            if (*c.Keys == 0) // an emptied cell
                for (int i = 0; i < 4; ++i)
                    PressKey(dlg->Widget(), Qt::Key_Backspace, {}, QString(QChar(8)));
            // Read before the click, since a refused OK sets the warning line itself.
            typed = g->Cells(col, row);
            line = dlg->ValueWarning->Caption();
            clickOk();
            // An empty Finish means that the first OK must have closed the dialog; otherwise
            // ShowModal would not return.
            if (*c.Finish == 0) return;
            // Still open: the cell is selected again and the line says why.
            stayedOpen = dlg->Visible();
            lineAfterOk = dlg->ValueWarning->Caption();
            EXPECT_EQ(g->Col(), col);
            EXPECT_EQ(g->Row(), row);
            g->SetFocus();
            type(c.Finish);
            clickOk();
        });
        EXPECT_EQ(dlg->ShowModal(), mrOk);
        EXPECT_EQ(typed, c.Typed);
        // The line is empty for the emptied cell: only OK objects to a cell without a value, and
        // its beep is the one counted for that case.
        EXPECT_EQ(line, std::string(c.Line) == "why" ? why : "");
        if (*c.Finish != 0) {
            EXPECT_TRUE(stayedOpen);
            EXPECT_EQ(lineAfterOk, why);
        }
        EXPECT_EQ(dlg->ValueWarning->Caption(), "") << "a good value clears the line";
        EXPECT_EQ(dlg->CalibrationTable[1][2].Gains[1], c.Stored);
        EXPECT_EQ(Dialogs.Beeps.size(), c.Beeps);
    }
    dlg->Free();
}

TEST_F(CalibrationDialogTest, LoadFailuresChangeNothingAndSaySo) {
    // The type in a file must match this whole name, so a file for plain KX520 counts as another
    // instrument's.
    Hw->sInstrumentName = "KX520 AWG";
    Make();
    const std::string table = GridText();
    const std::string good = WriteFile("good.CAL", "[Common]\nInstrument type=KX520 AWG\n"
                                                   "[Ch1 0.200]\nCalibration gain 1=5\n");
    std::string random(2048, '\0');
    // A fixed seed gives the same bytes on each run. The unsigned multiplication wraps by
    // definition, and the bits from 16 up are taken.
    uint32_t seed = 11;
    for (char& c : random) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    struct Case {
        std::string file;
        int failAt;
        std::string box;
    };
    // The box tells the causes apart: no such file, a type that differs, and a file that breaks
    // off or names no type at all. In the third case 39 sections have already been read when the
    // error comes.
    const Case cases[] = {
        {TempDir + "/missing.CAL", 0, "not found (" + TempDir + "/missing.CAL)"},
        {WriteFile("other.CAL", "[Common]\nInstrument type=KX520\n"), 0, "other instrument"},
        {good, 40, "unreadable"},
        // Any other file is no calibration file, whatever the instrument.
        {WriteFile("random.CAL", random), 0, "unreadable"},
        {WriteFile("plain.CAL", "[Ch1 0.200]\nCalibration gain 1=5\n"), 0, "unreadable"},
    };
    for (const Case& c : cases) {
        Dialogs.Boxes.clear();
        Dlg->FailAtSection = c.failAt;
        EXPECT_FALSE(Dlg->LoadCalibrationFile(c.file)) << c.box;
        ASSERT_EQ(Dialogs.Boxes.size(), 1u) << c.box;
        EXPECT_EQ(Dialogs.Boxes[0].Text, c.box);
        EXPECT_EQ(Dialogs.Boxes[0].Caption, "");
        EXPECT_EQ(Dialogs.Boxes[0].Flags, unsigned{MB_OK | MB_ICONEXCLAMATION});
        // Grid and table are both compared, since a load has to be all or nothing: values read
        // before the failure must not show up in either.
        EXPECT_EQ(GridText(), table) << c.box;
        EXPECT_EQ(Dlg->CalibrationTable[1][1].Gains[1], 111) << c.box;
        EXPECT_EQ(Dlg->CalibrationTable[3][1].Gains[1], 311) << c.box;
    }
}

TEST_F(CalibrationDialogTest, LargeValuesReadAsTheUpperLimitOfTheGeneration) {
    const std::string path = WriteFile("big.CAL", "[Common]\nInstrument type=KX520\n"
                                                  "[Ch1 0.200]\nCalibration gain 1=100000\n");
    // 100000 lies above both upper limits and must stop at the limit; cut to 16 bits it would read
    // as 34464.
    for (int32_t upper : {32767, 65535}) {
        Hw->lGainMaximum = Hw->lOffsetMaximum = upper;
        Hw->lGainMinimum = Hw->lOffsetMinimum = upper == 32767 ? -32768 : -65535;
        Make();
        EXPECT_TRUE(Dlg->LoadCalibrationFile(path));
        EXPECT_EQ(Dlg->CalibrationTable[1][1].Gains[1], upper);
        Dlg->Free();
        // Cleared so that neither the next round nor TearDown touches the freed dialog.
        Dlg = nullptr;
    }
}

TEST_F(CalibrationDialogTest, SaveProposesANameAndWritesTheEditedGrid) {
    Make();
    const std::string path = TempDir + "/saved.CAL";
    // The edit exists in the grid only; that it turns up in the file shows that Save writes the
    // grid and not the table.
    Dlg->CalibrationGrid->SetCell(Dlg->GridCol(1, false, 1), Dlg->GridRow(2), "-999");
    Dialogs.AnswerFile(path);
    Dlg->SaveButtonClick(Dlg->SaveButton);
    auto saves = Dialogs.CallsOf(TRecordingDialogService::kSaveFile);
    ASSERT_EQ(saves.size(), 1u);
    // Without a file in use the name is the serial number filled up to five digits, 1234 as 01234.
    EXPECT_EQ(saves[0].File.FileName, "01234.CAL");
    TMemIniFile ini(path);
    // Row 1 and range 2 of the table, the cell edited above.
    EXPECT_EQ(ini.ReadInteger("Ch1 0.400", "Calibration offset 1", 0), -999);
    EXPECT_EQ(ini.ReadString("Common", "Instrument type", ""), "KX520");
    EXPECT_EQ(Dlg->CalibrationTable[1][2].Offsets[1], 5121) << "Save applies nothing";

    // Once a file has been opened, the next Save proposes its full path. The second file dialog is
    // cancelled, so nothing more is written, and the recorded calls add up to two.
    Dialogs.AnswerFile(path);
    Dlg->OpenButtonClick(Dlg->OpenButton);
    Dialogs.CancelFile();
    Dlg->SaveButtonClick(Dlg->SaveButton);
    saves = Dialogs.CallsOf(TRecordingDialogService::kSaveFile);
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[1].File.FileName, path);
}

TEST_F(CalibrationDialogTest, FailingSaveShowsTheWriteErrorAndKeepsTheFile) {
    Make();
    const std::string path = WriteFile("keep.CAL", "[Common]\nInstrument type=old\n");
    // An empty cell in the middle of the table makes the save fail after many good values, and
    // still the old file has to stay whole.
    Dlg->CalibrationGrid->SetCell(Dlg->GridCol(9, true, 1), Dlg->GridRow(4), "");
    EXPECT_FALSE(Dlg->SaveCalibrationFile(path));
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_EQ(Dialogs.Boxes[0].Text, "cannot write");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "[Common]\nInstrument type=old\n");
}

TEST_F(CalibrationDialogTest, ApplyAndKeysGoToTheirHandlers) {
    Make();
    std::vector<std::string> calls;
    Dlg->OnApply = [&calls](TObject* s) { calls.push_back(s ? "apply" : "apply(null)"); };
    CalibrationDialogHooks().ScopeKeyDown = [&calls](uint16_t& key, TShiftState shift) {
        calls.push_back("key " + std::to_string(key) + " " + std::to_string(shift.Bits()));
    };
    Dlg->CalibrationGrid->SetCell(Dlg->GridCol(1, true, 1), Dlg->GridRow(1), "12");
    Dlg->ApplyButtonClick(Dlg->ApplyButton);
    // Unlike Save, Apply takes the grid into the table.
    EXPECT_EQ(Dlg->CalibrationTable[1][1].Gains[1], 12);
    // Of these four keys only F3 (114) and F8 (119) are passed on; F2 and F9 are not. The 5 is
    // Shift (1) plus Ctrl (4).
    for (uint16_t key : {uint16_t{VK_F2}, uint16_t{VK_F3}, uint16_t{VK_F8}, uint16_t{VK_F9}}) {
        // A copy, because the handler takes the key by reference and may change it.
        uint16_t k = key;
        Dlg->FormKeyDown(Dlg, k, TShiftState{ssShift} | TShiftState{ssCtrl});
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"apply", "key 114 5", "key 119 5"}));
}

TEST_F(CalibrationDialogTest, WithoutAnInstrumentTypeNoFiles) {
    Hw->byInstrumentType = 0;
    Hw->nChannels = 4;
    Hw->wFeatures = 7; // mixed measure mode
    Make();
    EXPECT_FALSE(Dlg->OpenButton->Enabled());
    EXPECT_FALSE(Dlg->SaveButton->Enabled());
    // Five table rows instead of fifteen, with four columns each.
    EXPECT_EQ(Dlg->CalibrationGrid->ColCount(), 1 + 4 * 5);
    EXPECT_EQ(CalibrationRowTitles[1], "");
}

TEST_F(CalibrationDialogTest, CheckProposesModelAndSerialThenPrintsNothingOnCancel) {
    Hw->sInstrumentName = "DL520";
    Hw->byInstrumentType = 17;
    Make();
    std::vector<std::string> calls;
    CalibrationDialogHooks().ProgramSettingsCalibration = [&calls](TObject*) {
        calls.push_back("settings");
    };
    CalibrationDialogHooks().ShowReportPrintDialog = [&calls] {
        calls.push_back("print dialog");
        // False stands for a cancelled print dialog. The settings hook has run by then, but the
        // chosen file must not appear, and the button has to be usable again.
        return false;
    };
    Dialogs.AnswerFile(TempDir + "/check.CAL");
    Dlg->CheckCalButtonClick(Dlg->CheckCalButton);
    auto saves = Dialogs.CallsOf(TRecordingDialogService::kSaveFile);
    ASSERT_EQ(saves.size(), 1u);
    // The check's proposal differs from Save's: the instrument's name, then the serial number with
    // six digits.
    EXPECT_EQ(saves[0].File.FileName, "DL520_001234.CAL");
    EXPECT_EQ(calls, (std::vector<std::string>{"settings", "print dialog"}));
    EXPECT_FALSE(FileExists(TempDir + "/check.CAL"));
    EXPECT_TRUE(Dlg->CheckCalButton->Enabled());

    Dlg->Found = false;
    calls.clear();
    Dlg->CheckCalButtonClick(Dlg->CheckCalButton);
    EXPECT_TRUE(calls.empty());
    // Still the one dialog from before: when the instrument is not found, the check ends before it
    // asks for a file or calls a hook.
    EXPECT_EQ(Dialogs.CallsOf(TRecordingDialogService::kSaveFile).size(), 1u);
}

TEST_F(CalibrationDialogTest, ReportPrintsTwoPagesForFifteenRows) {
    Make();
    TPrinter printer(nullptr);
    // The report goes to a file in the test's own directory instead of a real printer.
    printer.SetPdfDirectory(TempDir);
    Dlg->PrintCalibrationReport(printer);
    EXPECT_EQ(printer.PageNumber(), 2);
    EXPECT_EQ(printer.Orientation(), poLandscape);
    EXPECT_TRUE(FileExists(printer.PdfFileName()));
    // A size above 1000 bytes rules out an empty or barely begun file; the contents are not
    // compared.
    EXPECT_GT(std::filesystem::file_size(printer.PdfFileName()), 1000u);
}

} // namespace
} // namespace kardeno::test
