// The program ended with its Exit button and started again, on its own forms
// and the simulated instrument: what the program ini file keeps comes back
// (the generator's output and frequency and its presets, the window places
// and sizes, the start-up windows, the colours, directories, data files,
// hard copy, interface, mouse steps, read method, date style, start-up and
// calibration files, interpolations), and the file dialogs of the user's
// files start in the documents folder.
#include "program_fixture.h"

#include "components/twostate.h"
#include "core/services.h"
#include "core/settings.h"
#include "instruments/files/printdlg.h"
#include "platform/filefilter.h"
#include "platform/inifiles.h"
#include "platform/printers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

using namespace kardeno;
using namespace kardeno::test;

namespace {

class Restart : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // A home whose user-dirs file names its documents folder.
        Documents = TempDir + "/home/Dokumente/";
        std::filesystem::create_directories(Documents);
        std::filesystem::create_directories(TempDir + "/config");
        std::ofstream(TempDir + "/config/user-dirs.dirs")
            << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
        if (const char* home = std::getenv("HOME")) SavedHome = home;
        setenv("HOME", (TempDir + "/home").c_str(), 1);
        unsetenv("XDG_DOCUMENTS_DIR");
    }
    void TearDown() override {
        ProgramFixture::TearDown();
        if (SavedHome.empty())
            unsetenv("HOME");
        else
            setenv("HOME", SavedHome.c_str(), 1);
    }

    // Exit by the launcher's button, the program's forms freed as at the
    // end of its run, and the program started again on the ini file left.
    void ExitAndStartAgain() {
        MainWindow->ExitButton->Click();
        ASSERT_TRUE(Application.Terminated());
        Application.ResetForTesting();
        ForgetForms();
        StartProgram();
        ASSERT_NE(MainWindow, nullptr);
    }
    // Opens (or closes) an instrument window by its launcher button.
    static void Open(TSpeedButton* button, bool down = true) {
        button->SetDown(down);
        button->OnClick(button);
        Application.ProcessMessages();
    }
    TApplicationSettings& As() { return *MainWindow->asApplicationSetting; }
    // The initial directory and filter of the last file dialog shown.
    const TFileDialogRequest& LastFileDialog() {
        static const TFileDialogRequest none;
        for (auto it = Dialogs.Calls.rbegin(); it != Dialogs.Calls.rend(); ++it)
            if (it->Kind == TRecordingDialogService::kOpenFile ||
                it->Kind == TRecordingDialogService::kSaveFile)
                return it->File;
        ADD_FAILURE() << "no file dialog";
        return none;
    }

    std::string Documents;
    std::string SavedHome;
};

TEST_F(Restart, WhatTheProgramIniKeepsComesBackAfterExit) {
    WriteIni("[Common]\nInterface=LPT1\n[Hardware]\nSimulator=On\n"
             "[GeneratorWindow]\nState=On\nFrequency=1000\nKind=0\nAmplitude=1\nAttenuator=0\n"
             "Offset=0\nSymmetry=50\n");
    StartProgram();
    ASSERT_TRUE(MainWindow->Hardware->bGeneratorPresent);
    ASSERT_NE(FunctionGenerator, nullptr);
    ASSERT_TRUE(FunctionGenerator->Settings->Output());

    // The generator: a preset stored, then switched off at another frequency.
    Open(MainWindow->GeneratorButton);
    FunctionGenerator->Settings->SetFrequency(2500);
    FunctionGenerator->StoreButtonClick(nullptr);
    ASSERT_TRUE(FunctionGenerator->Presets()[1].Used);
    const Extended presetFrequency = FunctionGenerator->Presets()[1].Frequency;
    FunctionGenerator->Settings->SetFrequency(12345);
    FunctionGenerator->Settings->SetOutput(false);
    const Extended frequency = FunctionGenerator->Settings->Frequency();
    ASSERT_NEAR(static_cast<double>(frequency), 12345, 1);
    FunctionGenerator->SetBounds(250, 150, FunctionGenerator->Width(), FunctionGenerator->Height());

    // Windows moved and sized (clear of the launcher), the oscilloscope and
    // spectrum opening at start.
    Open(MainWindow->ScopeButton);
    Open(MainWindow->VoltButton);
    Open(MainWindow->SpectrumButton);
    ASSERT_LT(MainWindow->BoundsRect().Bottom, 100);
    Scope->SetBoundsRect(Bounds(40, 110, 700, 480));
    VoltMeter->SetBoundsRect(Bounds(20, 130, 640, 470));
    Spectrum->SetBoundsRect(Bounds(10, 100, 650, 400));
    // As they took them: none narrower than its menu bar, the voltmeter as
    // high as its read-outs.
    const TRect scope = Scope->BoundsRect(), volt = VoltMeter->BoundsRect(),
                spectrum = Spectrum->BoundsRect();
    As().ScopePlacement().bStartup = true;
    As().SpectrumPlacement().bStartup = true;

    // Program settings as the settings dialog and the menus leave them.
    As().SetbTaskbarOnTop(false);
    As().SetclChColor(2, 0x0080FF); // Orange
    As().SetclBackGroundColor(0x800000);
    As().SetstrScopeDataDir("/data/scope");
    As().SetstrSettingsDir("/data/settings");
    As().SetftDataFileType(ftBinary);
    As().SetbColorHardcopy(true);
    As().SetstrDefText1("  Lab 3");
    As().SetnMouseAdjustSensCh(1, 4);
    As().SetnMouseAdjustSensHor(7);
    As().SetbReadCurrentSignals(false);
    As().SetwDateTimeFormatIndex(0x0301);
    As().SetsVoltmeterSetFile("/data/volt.set");
    As().SetitScopeInterpolation(itLinear);

    ExitAndStartAgain();

    // The generator as it was left; its preset kept.
    EXPECT_FALSE(FunctionGenerator->Settings->Output());
    EXPECT_EQ(FunctionGenerator->Settings->Frequency(), frequency);
    EXPECT_TRUE(FunctionGenerator->Presets()[1].Used);
    EXPECT_EQ(FunctionGenerator->Presets()[1].Frequency, presetFrequency);
    // The start-up windows opened where they were, as large.
    EXPECT_TRUE(Scope->Visible());
    EXPECT_TRUE(Spectrum->Visible());
    EXPECT_FALSE(VoltMeter->Visible());
    EXPECT_EQ(Scope->BoundsRect(), scope);
    EXPECT_EQ(Spectrum->BoundsRect(), spectrum);
    Open(MainWindow->VoltButton);
    EXPECT_EQ(VoltMeter->BoundsRect(), volt);
    Open(MainWindow->GeneratorButton);
    EXPECT_EQ(FunctionGenerator->Left(), 250);
    EXPECT_EQ(FunctionGenerator->Top(), 150);
    // The rest of the program settings.
    EXPECT_FALSE(As().bTaskbarOnTop());
    EXPECT_EQ(MainWindow->FormStyle(), fsNormal);
    EXPECT_EQ(As().GetclChColor(2), static_cast<TColor>(0x0080FF));
    EXPECT_EQ(As().clBackGroundColor(), static_cast<TColor>(0x800000));
    EXPECT_EQ(As().strScopeDataDir(), "/data/scope");
    EXPECT_EQ(As().strSettingsDir(), "/data/settings");
    EXPECT_EQ(As().strVoltDataDir(), Documents);
    EXPECT_EQ(As().ftDataFileType(), ftBinary);
    EXPECT_TRUE(As().bColorHardcopy());
    EXPECT_EQ(As().strDefText1(), "  Lab 3");
    EXPECT_EQ(As().GetnMouseAdjustSensCh(1), 4);
    EXPECT_EQ(As().nMouseAdjustSensHor(), 7);
    EXPECT_FALSE(As().bReadCurrentSignals());
    EXPECT_EQ(As().wDateTimeFormatIndex(), 0x0301);
    EXPECT_EQ(As().sVoltmeterSetFile(), "/data/volt.set");
    EXPECT_EQ(As().itScopeInterpolation(), itLinear);
    EXPECT_EQ(As().sHardwareAddress(), "LPT1");
}

// The generator switched on at another frequency comes back on.
TEST_F(Restart, TheGeneratorComesBackSwitchedOn) {
    WriteIni("[Common]\nInterface=LPT1\n[Hardware]\nSimulator=On\n"
             "[GeneratorWindow]\nState=Off\nFrequency=500\n");
    StartProgram();
    ASSERT_FALSE(FunctionGenerator->Settings->Output());
    FunctionGenerator->Settings->SetOutput(true);
    FunctionGenerator->Settings->SetFrequency(4000);
    const Extended frequency = FunctionGenerator->Settings->Frequency();
    ExitAndStartAgain();
    EXPECT_TRUE(FunctionGenerator->Settings->Output());
    EXPECT_EQ(FunctionGenerator->Settings->Frequency(), frequency);
}

// A generator left where the user put it keeps that place over a run in
// which it was never opened: the form's own unshown bounds do not replace
// it at Exit.
TEST_F(Restart, AGeneratorNotOpenedInARunKeepsItsPlace) {
    WriteIni("[Common]\nInterface=LPT1\n[Hardware]\nSimulator=On\n"
             "[GeneratorWindow]\nLeft=0\nTop=100\nWidth=503\nHeight=355\nState=Off\n");
    StartProgram();
    Open(MainWindow->ScopeButton);
    ExitAndStartAgain();
    {
        const TMemIniFile ini(IniPath());
        EXPECT_EQ(ini.ReadInteger("GeneratorWindow", "Left", -1), 0);
        EXPECT_EQ(ini.ReadInteger("GeneratorWindow", "Top", -1), 100);
        EXPECT_EQ(ini.ReadInteger("GeneratorWindow", "Width", -1), 503);
        EXPECT_EQ(ini.ReadInteger("GeneratorWindow", "Height", -1), 355);
    }
    Open(MainWindow->GeneratorButton);
    EXPECT_EQ(FunctionGenerator->Left(), 0);
    EXPECT_EQ(FunctionGenerator->Top(), 100);
}

// A start-up settings file asking for the generator output on, the program
// ini keeping it on: the output comes on, and no message says it did not.
// With the kept output off the file's wish is refused and told once.
TEST_F(Restart, AStartUpFileAskingForTheOutputOnIsToldOnlyWhenRefused) {
    const std::string file = TempDir + "/output.set";
    {
        TSettings s;
        ASSERT_TRUE(s.WriteSettingsFile(file));
        TIniFile ini(file);
        ini.WriteString("Function generator", "Output", "1");
    }
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "kept on" : "kept off");
        WriteIni("[Common]\nInterface=LPT1\nStartup settings file=" + file +
                 "\n[Hardware]\nSimulator=On\n[GeneratorWindow]\nState=" + (kept ? "On" : "Off") +
                 "\nFrequency=1000\nKind=0\nAmplitude=0.8\nAttenuator=0\nOffset=0\n"
                 "Symmetry=50\n");
        Dialogs.Clear();
        StartProgram();
        Application.ProcessMessages();
        EXPECT_EQ(FunctionGenerator->Settings->Output(), kept);
        EXPECT_EQ(FunctionGenerator->TwoStateSwitch1->pOn(), kept);
        const std::string refused = LauncherServices()->Texts->AppText<42619>();
        ASSERT_FALSE(refused.empty());
        size_t told = 0;
        for (const auto& box : Dialogs.Boxes)
            told += box.Text == refused;
        EXPECT_EQ(told, kept ? 0u : 1u);
        MainWindow->ExitButton->Click();
        Application.ResetForTesting();
        ForgetForms();
    }
}

// Written by an earlier version: the hidden folder of the program's own
// files as the data directories. The file dialogs of the user's files start
// in the documents folder after the restart; the voltmeter's Open settings
// lists the settings files its log writes.
TEST_F(Restart, FileDialogsStartInTheDocumentsFolder) {
    const std::string hidden = UserConfigDir();
    WriteIni("[Common]\nInterface=LPT1\n[Hardware]\nSimulator=On\n"
             "[Directories]\nSettingsDirectory=" +
             hidden + "\nScopeDataDirectory=" + hidden + "\nVoltDataDirectory=" + hidden +
             "\nTransDataDirectory=" + hidden + "\nSpectrumDataDirectory=" + hidden + "\n");
    StartProgram();
    ExitAndStartAgain();
    Open(MainWindow->ScopeButton);
    TMenuItem* file = Scope->MainMenu->Items()->Items(0);

    Dialogs.CancelFile();
    file->Items(5)->Click(); // Save measurement
    EXPECT_EQ(LastFileDialog().Kind, TFileDialogKind::Save);
    EXPECT_EQ(LastFileDialog().InitialDir, Documents);
    Dialogs.CancelFile();
    file->Items(6)->Click(); // Open measurement
    EXPECT_EQ(LastFileDialog().Kind, TFileDialogKind::Open);
    EXPECT_EQ(LastFileDialog().InitialDir, Documents);
    // Print to PDF, from the hard-copy dialog of each window.
    for (uint8_t window : {1, 2, 3, 4}) {
        HardcopyDlg->nWindowCode = window;
        Dialogs.CancelFile();
        EXPECT_FALSE(HardcopyDlg->AskPdfFile());
        EXPECT_EQ(LastFileDialog().InitialDir, Documents) << int(window);
    }
    EXPECT_EQ(Printer()->PdfDirectory(), Documents);

    Open(MainWindow->VoltButton);
    Dialogs.CancelFile();
    VoltMeter->MainMenu->Items()->Items(0)->Items(1)->Click(); // Open settings
    const TFileDialogRequest& open = LastFileDialog();
    EXPECT_EQ(open.InitialDir, Documents);
    const std::vector<TFileFilterEntry> entries = ParseFileFilter(open.Filter);
    ASSERT_GE(entries.size(), 2u);
    EXPECT_TRUE(MatchesFileMasks("run.geg", entries[0].Masks)) << open.Filter;
    EXPECT_TRUE(MatchesFileMasks("run.set", entries[0].Masks)) << open.Filter;
    // The other windows' Open settings stay with the plain settings files.
    Dialogs.CancelFile();
    Scope->MainMenu->Items()->Items(0)->Items(1)->Click();
    EXPECT_FALSE(MatchesFileMasks("run.geg", ParseFileFilter(LastFileDialog().Filter)[0].Masks));
    EXPECT_EQ(LastFileDialog().InitialDir, Documents);
}

// Each kind of file's dialogs start in the folder last used for that kind,
// also after a restart: the oscilloscope's measurements, the settings files,
// the pages printed to PDF, each in its own; the recorder's measurements,
// never chosen, stay in the documents folder. A last folder that is gone
// gives the documents folder back.
TEST_F(Restart, FileDialogsStartInTheFolderLastUsedForTheirKind) {
    WriteIni("[Common]\nInterface=LPT1\n[Hardware]\nSimulator=On\n");
    StartProgram();
    const std::string measurements = TempDir + "/home/runs/", settings = TempDir + "/home/sets/",
                      pages = TempDir + "/home/pages/";
    for (const std::string& dir : {measurements, settings, pages})
        std::filesystem::create_directories(dir);
    Open(MainWindow->ScopeButton);
    TMenuItem* file = Scope->MainMenu->Items()->Items(0);
    Clock.Advance(500);
    Dialogs.AnswerFile(measurements + "run");
    file->Items(5)->Click(); // Save measurement
    ASSERT_TRUE(std::filesystem::exists(measurements + "run.geg"));
    Dialogs.AnswerFile(settings + "probe");
    file->Items(0)->Click(); // Save settings
    ASSERT_TRUE(std::filesystem::exists(settings + "probe.set"));
    HardcopyDlg->nWindowCode = 1;
    Dialogs.AnswerFile(pages + "page.pdf");
    EXPECT_TRUE(HardcopyDlg->AskPdfFile());
    ExitAndStartAgain();
    EXPECT_EQ(TMemIniFile(IniPath()).ReadString("Last folders", "Oscilloscope", ""), measurements);

    Open(MainWindow->ScopeButton);
    file = Scope->MainMenu->Items()->Items(0);
    const struct {
        const char* what;
        std::function<void()> open;
        std::string folder;
    } dialogs[] = {
        {"save measurement", [&] { file->Items(5)->Click(); }, measurements},
        {"open measurement", [&] { file->Items(6)->Click(); }, measurements},
        {"save settings", [&] { file->Items(0)->Click(); }, settings},
        {"open settings", [&] { file->Items(1)->Click(); }, settings},
        {"PDF", [&] { HardcopyDlg->AskPdfFile(); }, pages},
        {"recorder's measurement", [&] { MainWindow->OpenDataFileDialog(dtTrans, mCh1, rmNone); },
         Documents},
    };
    for (const auto& d : dialogs) {
        Dialogs.CancelFile();
        d.open();
        EXPECT_EQ(LastFileDialog().InitialDir, d.folder) << d.what;
    }

    std::filesystem::remove_all(measurements);
    Dialogs.CancelFile();
    file->Items(6)->Click();
    EXPECT_EQ(LastFileDialog().InitialDir, Documents);
}

// A home without a documents folder: the first Exit stores no directory, so
// a ~/Documents made afterwards is where the measurement, settings and image
// dialogs start at the next start, and a user-dirs file written while the
// program runs is followed at the next use.
TEST_F(Restart, ADocumentsFolderAddedAfterTheFirstExitIsUsed) {
    const std::string home = TempDir + "/home/";
    std::filesystem::remove(TempDir + "/config/user-dirs.dirs");
    std::filesystem::remove(Documents);
    StartProgram();
    EXPECT_EQ(As().strScopeDataDir(), home);
    MainWindow->ExitButton->Click();
    ASSERT_TRUE(Application.Terminated());
    for (const char* key : {"SettingsDirectory", "ScopeDataDirectory", "VoltDataDirectory",
                            "TransDataDirectory", "SpectrumDataDirectory"})
        EXPECT_EQ(TMemIniFile(IniPath()).ReadString("Directories", key, "<none>"), "") << key;

    std::filesystem::create_directories(home + "Documents");
    Application.ResetForTesting();
    ForgetForms();
    StartProgram();
    Open(MainWindow->ScopeButton);
    TMenuItem* file = Scope->MainMenu->Items()->Items(0);
    Dialogs.CancelFile();
    file->Items(6)->Click(); // Open measurement
    EXPECT_EQ(LastFileDialog().InitialDir, home + "Documents/");
    Dialogs.CancelFile();
    file->Items(1)->Click(); // Open settings
    EXPECT_EQ(LastFileDialog().InitialDir, home + "Documents/");

    // The documents folder the user-dirs file names, from the next use on.
    std::filesystem::create_directories(Documents);
    std::ofstream(TempDir + "/config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    Dialogs.CancelFile();
    file->Items(5)->Click(); // Save measurement
    EXPECT_EQ(LastFileDialog().InitialDir, Documents);
    Dialogs.CancelFile();
    file->Items(1)->Click();
    EXPECT_EQ(LastFileDialog().InitialDir, Documents);
}

} // namespace

// A spectrum settings file at 128 lines with large cursors, saved from the
// spectrum's File menu and named as the start-up settings file: after a
// restart, the spectrum opened from the launcher measures 128 lines, and its
// values window shows the cursors' frequencies as stored, as File > Open
// settings of the same file gives them.
TEST_F(Restart, AStartUpSettingsFileGivesTheSpectrumItsLinesAndCursorFrequencies) {
    WriteIni("[Common]\nInterface=LPT1\n[Hardware]\nSimulator=On\n");
    StartProgram();
    Open(MainWindow->SpectrumButton);
    ASSERT_TRUE(Spectrum->Visible());
    const auto& lengths = MainWindow->MenuTables.FFTLengthMenuValues;
    int index = -1;
    for (int i = lengths.LowIndex; i <= lengths.HighIndex && index < 0; ++i)
        if (lengths[i].Value == 256) index = i;
    ASSERT_GE(index, 0);
    // Fixed input ranges (nothing changes by itself once the file is read),
    // Timebase > 128 lines, Cursors > Large cursors.
    for (int ch = 1; ch <= 2; ++ch)
        MainWindow->Setting->SetAutoRanging(ch, false);
    MenuItemAt(Spectrum->MainMenu->Items(), {6, 1, index})->Click();
    MenuItemAt(Spectrum->MainMenu->Items(), {7, 2})->Click();
    Application.ProcessMessages();
    for (int i = 0; i < 30; ++i) {
        Clock.Advance(10);
        Application.ProcessMessages();
    }
    ASSERT_EQ(SpectrumBins, 128);
    ASSERT_TRUE(Spectrum->ValuesWindow->Visible());
    // The frequency rows: left, right, difference (value and unit).
    const auto frequencies = [] {
        const TStringGrid* g = Spectrum->ValuesWindow->StringGrid;
        std::vector<std::string> rows;
        for (int row = 1; row <= 3; ++row)
            rows.push_back(g->Cells(1, row) + " " + g->Cells(2, row));
        return rows;
    };
    const std::vector<std::string> stored = frequencies();
    ASSERT_NE(stored[0], "0.000 nHz");
    ASSERT_NE(stored[2], "0.000 nHz");
    // File > Save settings.
    const std::string file = TempDir + "/spectrum128." + LauncherServices()->Texts->AppText<5432>();
    Dialogs.AnswerFile(file);
    MenuItemAt(Spectrum->MainMenu->Items(), {0, 0})->Click();
    Application.ProcessMessages();
    ASSERT_TRUE(std::filesystem::exists(file));
    // Closed before the exit: it is not a start-up window.
    Open(MainWindow->SpectrumButton, false);
    ASSERT_FALSE(Spectrum->Visible());
    MainWindow->ExitButton->Click();
    ASSERT_TRUE(Application.Terminated());
    TIniFile(IniPath()).WriteString("Common", "Startup settings file", file);
    Application.ResetForTesting();
    ForgetForms();
    StartProgram();

    Open(MainWindow->SpectrumButton);
    for (int i = 0; i < 30; ++i) {
        Clock.Advance(10);
        Application.ProcessMessages();
    }
    EXPECT_EQ(SpectrumBins, 128);
    ASSERT_TRUE(Spectrum->ValuesWindow->Visible());
    EXPECT_EQ(frequencies(), stored);
    // File > Open settings of the same file gives the same.
    Dialogs.AnswerFile(file);
    MenuItemAt(Spectrum->MainMenu->Items(), {0, 1})->Click();
    Application.ProcessMessages();
    EXPECT_EQ(SpectrumBins, 128);
    EXPECT_EQ(frequencies(), stored);
}
