// The program settings dialog: its plain rules, and the dialog over a
// launcher with recording windows, a scripted driver, file choosers and
// message boxes.
#include "launcher/progset.h"
#include "platform/support_later.h"

#include "support_launcher.h"

#include "../dialogs/dialog_fixture.h"
#include "dialogs/colsel.h"
#include "dialogs/comment.h"
#include "dialogs/strinput.h"
#include "driverdlg/caldlg.h"
#include "driverdlg/missdlg.h"
#include "platform/bitmap.h"
#include "platform/inifiles.h"
#include "platform/messages.h"
#include "platform/support_qtapp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// ------------------------------------------------------------ plain rules

TEST(ShortenPath, KeepsTheFirstDirectoryAndTheFileName) {
    // A path is shortened when it is absolute and has at least two directories: "/a/b/c/x.cal"
    // keeps "/a" and the file name, with ".." for all between. With one directory or none, or a
    // relative path, it stays as it is.
    const std::pair<std::string, std::string> cases[] = {
        {"/a/b/c/x.cal", "/a/../x.cal"},
        {"/a/b/x.cal", "/a/../x.cal"},
        {"/a/x.cal", "/a/x.cal"},
        {"/x.cal", "/x.cal"},
        {"x.cal", "x.cal"},
        {"a/b/x.cal", "a/b/x.cal"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ShortenPath(in), out) << in;
}

TEST(StartupBoxes, CascadeOfTheFourBoxes) {
    using B = std::array<bool, 4>; // scope, volt, trans, spectrum
    // One row: the boxes as the user leaves them, then the boxes, their enabling and the file
    // controls as the cascade must return them.
    struct Case {
        B Checked;
        B OutChecked;
        B Enabled;
        bool Files;
    };
    // The recorder is the third box. Any other checked box disables it, and it disables the others
    // when checked alone. With nothing checked all four can be chosen, but there is no instrument
    // to pick a file for, so the file controls are off.
    const Case cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, false},
        {{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 1}, true},
        {{0, 0, 0, 1}, {0, 0, 0, 1}, {1, 1, 0, 1}, true},
        {{0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}, true},
        // the recorder cannot stay beside another instrument
        {{1, 0, 1, 0}, {1, 0, 0, 0}, {1, 1, 0, 1}, true},
    };
    for (const Case& c : cases) {
        TStartupBoxes b = StartupBoxCascade(c.Checked);
        EXPECT_EQ(b.Checked, c.OutChecked);
        EXPECT_EQ(b.Enabled, c.Enabled);
        EXPECT_EQ(b.FileControlsEnabled, c.Files);
    }
    // The selection is a bit mask in box order: scope 1, volt 2, trans 4, spectrum 8. Here 1 + 4 +
    // 8 = 13.
    EXPECT_EQ(StartupSelectionOf({true, false, true, true}), 13);
}

TEST(UnitTexts, PositionsOfTheOldLanguageMapToTheNew) {
    // The array has 12 places and the rest stay empty. "Ohm" is the same in both lists, the others
    // differ, so a translated text can be told from an untouched one.
    std::array<std::string, 12> oldUnits{"V", "A", "Ohm", "W"};
    std::array<std::string, 12> newUnits{"Volt", "Ampere", "Ohm", "Watt"};
    EXPECT_EQ(UnitTextPosition("A", oldUnits), 1);
    // 12 is one past the last index and means that the text is not in the list. TranslateUnitText
    // then returns its input unchanged, which keeps units the user typed.
    EXPECT_EQ(UnitTextPosition("mV/x", oldUnits), 12);
    EXPECT_EQ(TranslateUnitText("V", oldUnits, newUnits), "Volt");
    EXPECT_EQ(TranslateUnitText("W", oldUnits, newUnits), "Watt");
    EXPECT_EQ(TranslateUnitText("v", oldUnits, newUnits), "v"); // exact compare
    EXPECT_EQ(TranslateUnitText("mV/x", oldUnits, newUnits), "mV/x");
    // The date style goes in the high byte and the time style in the low one: 3 * 256 + 2 = 770.
    EXPECT_EQ(DateTimeStyleWord(3, 2), 770);
}

TEST(DutyCycle, GeometryAndPixels) {
    kardeno_test_EnsureQtApp(); // the percentage is text
    TDutyCycleGeometry g = DutyCycleGeometry(185, 57, false);
    // In a 185 by 57 area, x 74 is two fifths of the width, y 28 half the height and y 14 a
    // quarter of it, both rounded down.
    EXPECT_EQ(g.Points[0], TPoint(74, 28));
    EXPECT_EQ(g.Points[5], TPoint(166, 14));
    EXPECT_EQ(g.TextPos, TPoint(74, 32));
    EXPECT_EQ(g.Text, "20%");
    // Inverting gives the complement, 100 - 20 = 80 percent, and moves the text to the right on
    // the same row.
    TDutyCycleGeometry inv = DutyCycleGeometry(185, 57, true);
    EXPECT_EQ(inv.TextPos, TPoint(115, 32));
    EXPECT_EQ(inv.Text, "80%");

    const TColor back = clBlack, trace = clLime;
    TBitmap bitmap(185, 57);
    DrawDutyCycle(bitmap.Canvas, 185, 57, false, back, trace, nullptr);
    // (74, 20) lies on the vertical edge between rows 28 and 14, (80, 14) on the upper level. At
    // the right border the trace runs on row 27, and the next loop wants row 28 there in the
    // background colour, so a shift by one pixel is noticed.
    for (TPoint p : {TPoint(10, 28), TPoint(74, 20), TPoint(80, 14), TPoint(184, 27)})
        EXPECT_EQ(bitmap.Canvas->Pixels(p.X, p.Y), trace) << p.X << "," << p.Y;
    for (TPoint p : {TPoint(184, 28), TPoint(80, 20)})
        EXPECT_EQ(bitmap.Canvas->Pixels(p.X, p.Y), back) << p.X << "," << p.Y;
}

// ------------------------------------------------------------ the dialog

// Records the driver's calibration calls the dialog makes.
class TTestSettingsDialog : public TProgramSettingsDialog {
public:
    using TProgramSettingsDialog::TProgramSettingsDialog;
    // Counts the requests for factory calibration. The override does not call the base class, so
    // nothing is restored in these tests.
    int Restores = 0;
    std::vector<TPoint> Popups;

protected:
    void RestoreFactoryCalibration() override { ++Restores; }
    // Keeps the point and opens no menu, so a click on the button returns at once and the test can
    // compare the position.
    void PopupDirectoriesMenu(TPoint p) override { Popups.push_back(p); }
};

// A calibration dialog whose file loading is scripted.
class TTestCalibrationDialog : public TCalibrationDialog {
public:
    using TCalibrationDialog::TCalibrationDialog;
    // What LoadCalibrationFile returns. It starts as false, so loading fails unless a test asks
    // for success; the names are recorded either way.
    bool LoadAnswer = false;
    std::vector<std::string> Loaded;
    int Copies = 0;
    bool LoadCalibrationFile(const std::string& name) override {
        Loaded.push_back(name);
        return LoadAnswer;
    }
    // Counts the copies and leaves the instrument's tables as they are.
    void CopyTablesTo(TKX520&) override { ++Copies; }
};

// A settings dialog over a launcher. A test calls Make first, as Dlg and Cal are null until then;
// the launcher itself (Main, Hw) is created there too.
class SettingsDialog : public LauncherFixture {
protected:
    void SetUp() override { LauncherFixture::SetUp(); }
    void TearDown() override {
        // The dialog was created over Main and has to go before the launcher does. A test that
        // frees it itself must set Dlg to null or put a new dialog there, otherwise it would be
        // freed twice.
        if (Dlg) Dlg->Free();
        LauncherFixture::TearDown();
    }
    void Make(const TInstrumentConfig& config) {
        Create(config);
        Hw->SearchInstrument();
        // The global pointer may already hold a dialog. It is freed before the scripted one takes
        // its place, and Cal points to that same object.
        FreeAndNil(CalibrationDialog);
        Cal = new TTestCalibrationDialog(nullptr);
        CalibrationDialog = Cal;
        Dlg = kardeno::Create<TTestSettingsDialog>(Main);
    }
    // A configuration in which the search finds an instrument. A test that wants none passes a
    // default TInstrumentConfig instead.
    static TInstrumentConfig Found() {
        TInstrumentConfig c;
        c.Found = true;
        return c;
    }
    // Shows the dialog modally, runs f inside and closes it with OK.
    void RunModal(std::function<void()> f) {
        // Queued before ShowModal, because that call does not return until the dialog closes: f
        // and the click on OK run from inside the modal loop.
        Later([this, f] {
            f();
            Dlg->OKBtn->Click();
        });
        Dlg->ShowModal();
    }
    std::string IniValue(const std::string& key) {
        return TMemIniFile(IniPath()).ReadString("Common", key, "<none>");
    }
    std::string WriteFile(const std::string& name, const std::string& text) {
        std::string path = TempDir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    TTestSettingsDialog* Dlg = nullptr;
    TTestCalibrationDialog* Cal = nullptr;
};

TEST_F(SettingsDialog, TheCloseBoxIsRefusedOkStoresTheDateAndTimeStyle) {
    Make(Found());
    bool openAfterClose = false;
    Later([&] {
        Dlg->Close();
        // A second step, queued after Close, so that the visibility is read once the close request
        // has been dealt with. If the dialog had closed, OK could not end it with mrOk.
        Later([&] {
            openAfterClose = Dlg->Visible();
            EXPECT_EQ(Dlg->DateStyleComboBox->Items()->Get(3), "20/01/1997");
            EXPECT_EQ(Dlg->DateStyleComboBox->Items()->Get(8), "20 Jan 97");
            EXPECT_EQ(Dlg->DateStyleComboBox->Items()->Get(12), "1997/01/20");
            Dlg->DateStyleComboBox->SetItemIndex(3);
            Dlg->TimeStyleComboBox->SetItemIndex(2);
            Dlg->OKBtn->Click();
        });
    });
    EXPECT_EQ(Dlg->ShowModal(), mrOk);
    EXPECT_TRUE(openAfterClose);
    // Date item 3 and time item 2, packed as 3 * 256 + 2.
    EXPECT_EQ(Main->asApplicationSetting->wDateTimeFormatIndex(), 770);
}

TEST_F(SettingsDialog, EscapeClosesItAsCancelledWithoutWhatOkStores) {
    Make(Found());
    Later([&] {
        Dlg->DateStyleComboBox->SetItemIndex(3);
        Dlg->TimeStyleComboBox->SetItemIndex(2);
        // The key goes to the dialog as a message, so the test needs neither keyboard focus nor a
        // real key press.
        Dlg->Perform(CM_DIALOGKEY, VK_ESCAPE, 0);
    });
    EXPECT_EQ(Dlg->ShowModal(), mrCancel);
    // Both lists were changed before Escape, yet the setting keeps its initial 0: the choice is
    // stored by OK, not by picking an item.
    EXPECT_EQ(Main->asApplicationSetting->wDateTimeFormatIndex(), 0);
}

TEST_F(SettingsDialog, CalibrationDialogGetsTablesTextsAndItsApply) {
    Make(Found());
    // One gain and one offset, in cells whose indices differ from each other, so that swapped
    // indices or mixed-up tables would show.
    Hw->GainTable[2][3][1] = 123;
    Hw->OffsetTable[15][10][2] = -45;
    // With the calibration dialog as sender: tables in, nothing shown.
    Dlg->AdjustCalValuesButtonClick(Cal);
    EXPECT_EQ(Cal->CalibrationTable[2][3].Gains[1], 123);
    EXPECT_EQ(Cal->CalibrationTable[15][10].Offsets[2], -45);
    EXPECT_FALSE(Cal->Visible());
    Dlg->RefreshDialog();
    const TLanguageTexts& t = *Main->Texts;
    EXPECT_EQ(Cal->sOpenTitle, t.AppText<38417>());
    EXPECT_EQ(Cal->sSaveTitle, t.AppText<38903>());
    EXPECT_EQ(Cal->sWriteErrorText, t.AppText<38498>());
    EXPECT_EQ(Cal->sFilterText, t.AppText<38741>());
    EXPECT_EQ(Cal->sDefaultExtText, t.AppText<38822>());
    EXPECT_EQ(Cal->ApplyButton->Caption(), t.AppText<38060>());
    ASSERT_TRUE(Cal->OnApply);
    // Continuous beforehand, so that the one-shot mode expected after Apply can only come from
    // applying.
    Main->Setting->SetamAcquisitionMode(amContinuous);
    Cal->FormShow(Cal);
    Cal->ApplyButtonClick(Cal->ApplyButton);
    EXPECT_EQ(Cal->CalibrationTable[2][3].Gains[1], 123);
    // The count proves that Apply reached the settings dialog's handler, which has the tables
    // copied to the instrument.
    EXPECT_EQ(Cal->Copies, 1);
    EXPECT_EQ(Main->Setting->amAcquisitionMode(), amOneShot);
    // The calibration dialog lives longer than the settings dialog, and OnApply leads into the
    // latter. Freeing the settings dialog therefore has to clear the handler. Dlg is set to null
    // for TearDown.
    Dlg->Free();
    Dlg = nullptr;
    EXPECT_FALSE(Cal->OnApply) << "no call into a freed dialog";
}

// The calibration dialog left without OK puts the instruments on one last
// measurement and hold: the user is told so, and that measuring goes on when
// Program settings closes; with OK, or already on hold, nothing is said.
TEST_F(SettingsDialog, CalibrationLeftWithoutOkSaysMeasuringIsOnHoldAndWhenItGoesOn) {
    Make(Found());
    // Make builds this dialog with plain new, so the step after construction is run by hand before
    // the dialog is shown.
    Cal->AfterConstruction();
    struct Case {
        TAcquisitionMode Before;
        bool Ok;
        TAcquisitionMode After;
        bool Told;
    };
    // Told is true in the first row alone: there continuous measuring is interrupted. From hold
    // the mode also ends at one shot, but the user had already stopped measuring and gets no
    // message.
    const Case cases[] = {
        {amContinuous, false, amOneShot, true},
        {amContinuous, true, amContinuous, false},
        {amHold, false, amOneShot, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Before) + (c.Ok ? " OK" : " Cancel"));
        Main->Setting->SetamAcquisitionMode(c.Before);
        // The boxes are counted per row, so those of the row before have to go.
        Dialogs.Clear();
        Later([&] { (c.Ok ? Cal->OKButton : Cal->CancelButton)->Click(); });
        // The sender decides: with the button the dialog is shown modally, while with the
        // calibration dialog itself as sender the tables are just handed over. The click that ends
        // it is queued beforehand.
        Dlg->AdjustCalValuesButtonClick(Dlg->AdjustCalValuesButton);
        EXPECT_EQ(Main->Setting->amAcquisitionMode(), c.After);
        ASSERT_EQ(Dialogs.Boxes.size(), c.Told ? 1u : 0u);
        if (c.Told) {
            EXPECT_EQ(Dialogs.Boxes[0].Text,
                      "Measuring is on hold: one measurement was taken with the calibration "
                      "values in use. Measuring goes on when you close Program settings.");
        }
    }
}

TEST_F(SettingsDialog, TheRecorderBoxExcludesTheOthersAndClearsTheStartupFileKey) {
    Make(Found());
    // The key starts with a value, so that keeping it when the recorder is checked and emptying it
    // when nothing is left checked can be told apart.
    WriteIni("[Common]\nInterface=USB\nStartup settings file=/u/old.set\n");
    Dlg->Show();
    Dlg->TransientRecorderCheckBox->SetChecked(true);
    for (TCheckBox* b :
         {Dlg->OscilloscopeCheckBox, Dlg->VoltmeterCheckBox, Dlg->SpectrumAnalyserCheckBox}) {
        EXPECT_FALSE(b->Checked());
        EXPECT_FALSE(b->Enabled());
    }
    EXPECT_TRUE(Dlg->ChangeButton->Enabled());
    EXPECT_TRUE(Dlg->FileNameEditBox->Enabled());
    // 4 is the recorder's bit in the selection.
    EXPECT_EQ(Dlg->StartupSelection, 4);
    EXPECT_EQ(IniValue("Startup settings file"), "/u/old.set");

    // Some text in the box, to see that it is emptied when the last instrument is unchecked.
    Dlg->FileNameEditBox->SetText("shown");
    Dlg->TransientRecorderCheckBox->SetChecked(false);
    for (TCheckBox* b :
         {Dlg->OscilloscopeCheckBox, Dlg->VoltmeterCheckBox, Dlg->SpectrumAnalyserCheckBox})
        EXPECT_TRUE(b->Enabled());
    EXPECT_FALSE(Dlg->ChangeButton->Enabled());
    EXPECT_EQ(Dlg->FileNameEditBox->Text(), "");
    EXPECT_EQ(Dlg->StartupSelection, 0);
    EXPECT_EQ(IniValue("Startup settings file"), "");
}

TEST_F(SettingsDialog, ChangeSetsTheFileOfTheFirstSelectedInstrument) {
    Make(Found());
    Main->asApplicationSetting->SetsVoltmeterSetFile("/u/volt.set");
    Dlg->VoltmeterCheckBox->SetChecked(true);
    EXPECT_EQ(Dlg->FileNameEditBox->Text(), "/u/volt.set");
    // The oscilloscope comes before the voltmeter in box order. With both checked, the selection
    // is 1 + 2 = 3 and Change works on the oscilloscope's file, though the voltmeter was checked
    // first.
    Dlg->OscilloscopeCheckBox->SetChecked(true);
    Dlg->Show();
    EXPECT_EQ(Dlg->StartupSelection, 3);
    // The answer must be there before the click, as the chooser is asked during it.
    Dialogs.AnswerFile("/u/a.set");
    Dlg->ChangeButton->Click();
    auto files = Dialogs.CallsOf(TRecordingDialogService::kOpenFile);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].File.DefaultExt, "set");
    EXPECT_EQ(Main->asApplicationSetting->sOscilloscopeSetFile(), "/u/a.set");
    EXPECT_EQ(Main->asApplicationSetting->sVoltmeterSetFile(), "/u/volt.set");
    EXPECT_EQ(IniValue("Startup settings file"), "/u/a.set");

    // Clear follows the same choice of instrument as Change: it empties the oscilloscope's file
    // name and the key in the ini file.
    Dlg->ClearButton->Click();
    EXPECT_EQ(Main->asApplicationSetting->sOscilloscopeSetFile(), "");
    EXPECT_EQ(IniValue("Startup settings file"), "");
}

TEST_F(SettingsDialog, SlowIoByInstrumentType) {
    struct Case {
        uint8_t Type;
        bool Shown;
    };
    Make(Found());
    // The instrument type is looked at when the dialog is created, so the one from Make is of no
    // use here and each row creates its own.
    Dlg->Free();
    Dlg = nullptr;
    for (Case c : {Case{10, false}, Case{11, false}, Case{12, false}, Case{17, false},
                   Case{7, true}, Case{9, true}, Case{15, true}}) {
        Hw->byInstrumentType = c.Type;
        // Slow I/O is on both in the hardware and in the stored settings before the dialog is
        // made, so a change by the dialog is visible.
        Hw->SetbSlowIO(true);
        Main->asApplicationSetting->SetbSlowIo(true);
        auto* dlg = kardeno::Create<TTestSettingsDialog>(Main);
        EXPECT_EQ(dlg->SlowIO->Visible(), c.Shown) << int(c.Type);
        // Creating the dialog for a type without the box switches slow I/O off in the hardware;
        // showing it has it on again, for each type in the list.
        EXPECT_EQ(Hw->bSlowIO(), c.Shown) << int(c.Type);
        dlg->Show();
        EXPECT_TRUE(Hw->bSlowIO()) << int(c.Type);
        dlg->Free();
    }
}

TEST_F(SettingsDialog, OneResolutionHidesTheListAndAChangeUpdatesTheValidRecords) {
    Make(Found());
    Hw->nResolutionCount = 1;
    Dlg->Show();
    EXPECT_FALSE(Dlg->Resolutions->Visible());
    EXPECT_FALSE(Dlg->ResolutionLabel->Visible());

    // Two resolutions bring the list back, but only through RefreshDialog, which also fills it
    // from wResolutions. The blank in " 12" is part of the item's text.
    Hw->nResolutionCount = 2;
    Hw->wResolutions[0] = 8;
    Hw->wResolutions[1] = 12;
    Dlg->RefreshDialog();
    ASSERT_TRUE(Dlg->Resolutions->Visible());
    EXPECT_EQ(Dlg->Resolutions->Items()->Get(1), " 12");
    EXPECT_EQ(Dlg->Resolutions->ItemIndex(), 0);
    EXPECT_TRUE(Dlg->Resolutions->Enabled());

    // The leading flag says whether a record is valid. The oscilloscope's is and must take over
    // the new sample frequency; the voltmeter's is not and must keep its 123.
    Main->ScopeAcquisition = {true, 0.1, 50, 1000, 1000};
    Main->VoltAcquisition = {false, 0.1, 50, 123, 1000};
    Main->Setting->SetrSampleFrequency(20000);
    // Read back instead of assuming 20000, so the test compares with whatever rate the setting
    // really holds.
    const Extended sampleFrequency = Main->Setting->rSampleFrequency();
    // Cleared here, so that the areas found marked further down were marked by the change of
    // resolution.
    Main->Setting->bAreaChanged().Fill(false);
    // Measuring is stopped first, so bPolling at the end shows that the change started it again.
    Hw->StopMeasuring();
    Dlg->Resolutions->SetItemIndex(1);
    Dlg->ResolutionsChange(Dlg->Resolutions);
    EXPECT_EQ(Main->ScopeAcquisition.rSampleFrequency, sampleFrequency);
    EXPECT_EQ(Main->VoltAcquisition.rSampleFrequency, 123);
    EXPECT_EQ(Main->Setting->wHardwareResolution(), Hw->nResolution);
    EXPECT_TRUE(Hw->bPolling);
    for (int area : {1, 2, 5, 6})
        EXPECT_TRUE(Main->Setting->bAreaChanged()[area]) << area;
    EXPECT_FALSE(Main->Setting->bAreaChanged()[0]);
}

TEST_F(SettingsDialog, SwitchingTheLanguageMapsTheUnitsAndRecaptionsTheWindows) {
    // The German module lies in langfix beside the test program. It is copied to TempDir, where
    // ScanLanguageDlls is to find it.
    std::filesystem::path fixture =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "langfix" / "lang049.dll";
    std::filesystem::copy_file(fixture, TempDir + "/lang049.dll");
    Make(Found());
    Main->ScanLanguageDlls();
    // Unit 1 gets a text from the English list, which has a counterpart at the same position in
    // the German one. "mV/x" is in no list and has to survive the switch.
    Main->Setting->SetUnits(1, Main->Texts->AppText<6473>()); // English unit 1
    Main->Setting->SetUnits(2, "mV/x");
    Main->Setting->bAreaChanged().Fill(false);
    Dlg->Show();
    // English is built in and one module was copied, hence two entries. A language without a
    // module has -1 as its item index, which must not be used to select anything.
    ASSERT_EQ(Dlg->LanguageComboBox->Items()->Count(), 2);
    EXPECT_EQ(Dlg->LanguageItems[lNederlands], -1); // no module
    ASSERT_GE(Dlg->LanguageItems[lDeutsch], 0);
    const std::string englishTitle = Main->Caption();

    // Emptied so that the calls found below come from the switch and not from showing the dialog.
    CallLog.clear();
    Dlg->LanguageComboBox->SetItemIndex(Dlg->LanguageItems[lDeutsch]);
    Dlg->LanguageComboBoxChange(Dlg->LanguageComboBox);
    EXPECT_EQ(Main->asApplicationSetting->lAppLanguage(), lDeutsch);
    EXPECT_EQ(Dlg->OKBtn->Caption(), "OK");
    // AppText reads from the language now in use, so the same text number gives the German unit
    // here and gave the English one above.
    EXPECT_EQ(Main->Setting->GetUnits(1), Main->Texts->AppText<6473>()); // German unit 1
    EXPECT_EQ(Main->Setting->GetUnits(1), "Amp");
    EXPECT_EQ(Main->Setting->GetUnits(2), "mV/x");
    for (int area : {1, 2, 5, 6})
        EXPECT_TRUE(Main->Setting->bAreaChanged()[area]) << area;
    for (const char* call :
         {"Scope.UpdateControls", "Trans.UpdateControls", "Spectrum.UpdateSpectrumControls"})
        EXPECT_NE(std::find(CallLog.begin(), CallLog.end(), call), CallLog.end()) << call;
    EXPECT_NE(Main->Caption(), englishTitle); // the title was made again
    // The help file follows the language; the German module names none, so
    // the English name built into the program stands in.
    EXPECT_EQ(Application.HelpFile(), TempDir + "/kardeno.html");
}

TEST_F(SettingsDialog, AMissingCalibrationFileAsksAtOnceAndCancelRestoresTheFactoryValues) {
    Make(Found());
    TApplicationSettings& as = *Main->asApplicationSetting;
    // The settings claim that a calibration file is in use and has been read, but its name leads
    // to no file. Showing the dialog must notice this without a click.
    as.SetbUseCalFile(true);
    as.SetbCalFileRead(true);
    as.SetsCalibrationFileName(TempDir + "/gone.cal");
    Main->Setting->SetamAcquisitionMode(amContinuous);
    Dialogs.CancelFile();
    Dlg->Show();
    auto files = Dialogs.CallsOf(TRecordingDialogService::kOpenFile);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].File.DefaultExt, Main->Texts->AppText<38822>());
    // The same LoadDialog serves settings files and calibration files. The extension set for the
    // latter may not stay behind, or the next settings file would be asked for with the wrong one.
    EXPECT_EQ(Dlg->LoadDialog->DefaultExt, "set"); // put back
    EXPECT_FALSE(Dlg->UseCalFileCheckBox->Checked());
    EXPECT_FALSE(Dlg->ChangeCalFileButton->Enabled());
    EXPECT_FALSE(as.bUseCalFile());
    EXPECT_GE(Dlg->Restores, 1);
    EXPECT_EQ(Main->Setting->amAcquisitionMode(), amOneShot);
    EXPECT_FALSE(as.bCalFileRead());
}

TEST_F(SettingsDialog, ACalibrationFileMustNameThisInstrument) {
    Make(Found());
    TApplicationSettings& as = *Main->asApplicationSetting;
    Dlg->Show();
    const std::string other = WriteFile("other.cal", "[Common]\nInstrument type=Other\n");
    Dialogs.AnswerFile(other);
    Dlg->ChangeCalFileButtonClick(Dlg->ChangeCalFileButton);
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_EQ(Dialogs.Boxes[0].Text, Main->Texts->AppText<38994>());
    EXPECT_EQ(Dialogs.Boxes[0].Caption, "");
    // The refused file leaves the name as it was before, here empty.
    EXPECT_EQ(as.sCalibrationFileName(), "");

    // The instrument's own name is used, so the file fits whatever instrument the fixture found.
    const std::string mine =
        WriteFile("mine.cal", "[Common]\nInstrument type=" + Hw->sInstrumentName + "\n");
    Dialogs.AnswerFile(mine);
    Dlg->ChangeCalFileButtonClick(Dlg->ChangeCalFileButton);
    // The list was not cleared: still one box means that the second file brought no message.
    EXPECT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_EQ(as.sCalibrationFileName(), mine);
    EXPECT_EQ(Dlg->UseCalFileCheckBox->Caption(),
              Main->Texts->AppText<39207>() + "(" + ShortenPath(mine) + ")");
}

TEST_F(SettingsDialog, OkAppliesOnlyACalibrationFileThatLoaded) {
    Make(Found());
    TApplicationSettings& as = *Main->asApplicationSetting;
    const std::string file =
        WriteFile("cal.cal", "[Common]\nInstrument type=" + Hw->sInstrumentName + "\n");
    for (bool loads : {false, true}) {
        as.SetsCalibrationFileName(file);
        as.SetbUseCalFile(true);
        // The flag starts as the opposite of what is expected, so it has to be written in both
        // rounds, on failure as well as on success.
        as.SetbCalFileRead(!loads);
        Cal->LoadAnswer = loads;
        Cal->Loaded.clear();
        Cal->Copies = 0;
        // Nothing to do inside: the dialog is shown and closed with OK, which is what loads the
        // file.
        RunModal([] {});
        EXPECT_EQ(Cal->Loaded, std::vector<std::string>{file});
        EXPECT_EQ(as.bCalFileRead(), loads);
        EXPECT_EQ(Cal->Copies, loads ? 1 : 0);
        // The next round needs a dialog that has not been closed yet. After the last round the new
        // one is left to TearDown.
        Dlg->Free();
        Dlg = kardeno::Create<TTestSettingsDialog>(Main);
    }
}

TEST_F(SettingsDialog, ASearchWithoutInstrumentShowsTheDialogWithoutItsExitButton) {
    Make(TInstrumentConfig{});
    Dlg->Show();
    // Starts as true, so the test also fails when the queued step never ran.
    bool exitShown = true;
    // The click on Search does not return while the missing-instrument dialog is open, so looking
    // at it and pressing Ignore are queued first.
    Later([&] {
        ASSERT_NE(Main->MissingInstrumentDlg, nullptr);
        exitShown = Main->MissingInstrumentDlg->ExitBtn->Visible();
        Main->MissingInstrumentDlg->IgnoreBtn->Click();
    });
    Dlg->SearchInstrumentBtn->Click();
    EXPECT_FALSE(exitShown);
    // The dialog exists just for the time of the search; afterwards the launcher's pointer is null
    // again.
    EXPECT_EQ(Main->MissingInstrumentDlg, nullptr);
    EXPECT_TRUE(Dlg->SearchInstrumentBtn->Enabled());
    EXPECT_EQ(Dlg->HardwareAddressLabel->Color(), clRed);
    EXPECT_EQ(Dlg->HardwareAddressLabel->Caption(),
              Main->Texts->AppText<36475>() + Main->Texts->AppText<7726>());
    EXPECT_FALSE(Dlg->SerialNumberLabel->Visible());
}

TEST_F(SettingsDialog, ColoursChosenInTheColourDialogAreStoredOnOk) {
    Make(Found());
    Dlg->Show();
    Later([] {
        // The colour dialog is made inside the click on the button and no pointer to it is kept
        // here, so it is looked up among the open forms by its type.
        TSelectColorDlg* colors = nullptr;
        for (TForm* f : detail::AllForms())
            if (auto* c = dynamic_cast<TSelectColorDlg*>(f)) colors = c;
        ASSERT_NE(colors, nullptr);
        // A panel's place in the palette is not its colour value, hence the lookup by
        // ProgramColorIndex.
        colors->ColorPanels[ProgramColorIndex(clRed)]->Click();
        colors->OKBtn->Click();
    });
    // Cleared so that the flag seen after the click tells that the oscilloscope was informed of
    // the new colours.
    Scope->bColorsChanged = false;
    Dlg->ColorSettingsBtn->Click();
    EXPECT_EQ(Main->asApplicationSetting->GetclChColor(1), clRed);
    EXPECT_TRUE(Scope->bColorsChanged);
}

// A data directory typed in that does not exist is offered to be made: No
// keeps the one before, Yes makes and takes it (its file dialogs start there
// from then on, not in the folder last used), and one that cannot be made
// is refused with a message. An existing one is taken without a question.
TEST_F(SettingsDialog, AMissingDataDirectoryIsOfferedToBeMadeOrRefused) {
    Make(Found());
    Dlg->Show();
    TApplicationSettings& as = *Main->asApplicationSetting;
    as.SetstrScopeDataDir(TempDir);
    auto enter = [this](const std::string& text) {
        // Has to be set up before PopupItemClick, which opens the input dialog and waits in it:
        // the text is entered and OK pressed once it appears.
        WhenShown<TStringInputDlg>([text](TStringInputDlg* input) {
            input->InputEdit->SetText(text);
            input->OKBtn->Click();
        });
        Dlg->PopupItemClick(Dlg->OscilloscopeDataItem);
    };
    const std::string missing = TempDir + "/new/data";
    const std::string question = "The folder " + missing + " does not exist. Shall it be made?";

    Dialogs.Answers = {IDNO};
    enter(missing);
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_EQ(Dialogs.Boxes[0].Text, question);
    // Masked, so other bits in the flags, such as an icon, make no difference.
    EXPECT_EQ(Dialogs.Boxes[0].Flags & MB_YESNO, unsigned(MB_YESNO));
    EXPECT_EQ(as.strScopeDataDir(), TempDir);
    EXPECT_FALSE(DirectoryExists(missing));

    // Made as the user's umask allows, as the user's other programs make
    // their folders (not private to the user).
    Dialogs.Answers = {IDYES};
    // Makes TempDir the folder last used, which would otherwise win as the start folder. After Yes
    // the new directory has to replace it.
    as.KeepFolderOf(TFileKind::ScopeData, TempDir + "/run.dat");
    ASSERT_EQ(as.StartFolder(TFileKind::ScopeData), TempDir + "/");
    // With a fixed mask of 022 the expected mode does not depend on who runs the test: 0777
    // without 022 is 0755. The mask belongs to the whole process and is put back right after.
    const mode_t oldMask = umask(022);
    enter(missing);
    umask(oldMask);
    EXPECT_TRUE(DirectoryExists(missing));
    EXPECT_EQ(as.strScopeDataDir(), missing);
    EXPECT_EQ(as.StartFolder(TFileKind::ScopeData), missing);
    // Two levels were missing, "new" and "data" in it; both must have been made, with the same
    // mode.
    for (const std::string& dir : {TempDir + "/new", missing}) {
        struct stat st {};
        ASSERT_EQ(stat(dir.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0755u) << dir;
    }

    // Below a file no folder can be made.
    const std::string file = WriteFile("plain", "x");
    Dialogs.Boxes.clear();
    Dialogs.Answers = {IDYES};
    enter(file + "/data");
    // First the question, answered with Yes, then the message that it could not be done.
    ASSERT_EQ(Dialogs.Boxes.size(), 2u);
    // Compares the beginning alone, as the reason after the colon comes from the system and may
    // differ.
    EXPECT_EQ(Dialogs.Boxes[1].Text.rfind("The folder " + file + "/data could not be made: ", 0),
              0u)
        << Dialogs.Boxes[1].Text;
    EXPECT_EQ(as.strScopeDataDir(), missing);

    Dialogs.Boxes.clear();
    // No answer is prepared, since an existing directory must be taken without a box.
    enter(TempDir);
    EXPECT_TRUE(Dialogs.Boxes.empty());
    EXPECT_EQ(as.strScopeDataDir(), TempDir);
    // Emptied: the documents folder again.
    enter("");
    EXPECT_EQ(as.strScopeDataDir(), UserDocumentsDir());
}

TEST_F(SettingsDialog, TheDirectoriesPopupOpensWhereThePressWas) {
    Make(Found());
    Dlg->Show();
    // A click carries no position, so the press is reported first and the dialog remembers its
    // point until the click comes.
    Dlg->DirectoriesBtn->OnMouseDown(Dlg->DirectoriesBtn, mbLeft, TShiftState{}, 5, 6);
    Dlg->DirectoriesBtn->Click();
    ASSERT_EQ(Dlg->Popups.size(), 1u);
    // The press is given relative to the button, the menu needs screen coordinates.
    EXPECT_EQ(Dlg->Popups[0], Dlg->DirectoriesBtn->ClientToScreen(TPoint(5, 6)));
    EXPECT_EQ(Dlg->PopupPoint, Dlg->Popups[0]);
}

} // namespace
