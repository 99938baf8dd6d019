// The program as its main block makes it, on the simulated instrument at
// LPT1: typed names with dots save and open files of their own, a save asks
// before it replaces files and names them; the data file type chosen stays
// after an open; a text file holds numbers only where something was
// measured; a measurement opens without its reference settings file; the
// generator plays only whole, measured records. A window names the
// measurement it shows in its caption after File >
// Save measurement and File > Open measurement (the oscilloscope, the
// spectrum analyzer and the transient recorder), as the file is named on
// disk, capitals and blanks kept; the next live record takes the name away;
// its printed page names the data file of the record it shows, whatever
// another window opened meanwhile; the ticked item of File > Read mode says
// what Open then reads of a two-channel file. The voltmeter saves and reads
// its settings, and the generator plays a stored measurement, under names
// with capitals and blanks. A comment memo holding "|" comes back as typed
// from the saved measurement.
#include "components/speedbtn.h"
#include "core/global.h"
#include "core/settings.h"
#include "dialogs/compdisp.h"
#include "dialogs/memodlg.h"
#include "instruments/files/csv_rows.h"
#include "instruments/files/fileio.h"
#include "instruments/files/hardcopy.h"
#include "instruments/generator/funcgensettings.h"
#include "instruments/generator/generator.h"
#include "instruments/recorder/trans.h"
#include "instruments/scope/scope.h"
#include "instruments/shared/samplespan.h"
#include "instruments/spectrum/spectrum.h"
#include "instruments/voltmeter/voltmeter.h"
#include "launcher/main.h"
#include "platform/application.h"
#include "platform/filelisting.h"
#include "platform/menus.h"
#include "platform/messages.h"
#include "platform/recordingcanvas.h"
#include "platform/support_later.h"
#include "platform/sysutils.h"
#include "support_launcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kardeno::test {
namespace {

class FileCaptions : public SimProgramFixture {
protected:
    // File > Save measurement (item 5) and Open measurement (item 6) of a
    // window's menu bar, the file dialog answering name.
    void FileCommand(TMainMenu* menu, int item, const std::string& name) {
        Dialogs.AnswerFile(name);
        menu->Items()->Items(0)->Items(item)->Click();
        Application.ProcessMessages();
    }
    std::string Title(int offset) const { return Main->Texts->AppTextAt(offset); }
    // The program started and its recorder opened, set for 100 samples of
    // 10 ms.
    void StartRecorder() {
        StartProgram();
        Press(Main->TransButton, true);
        ASSERT_TRUE(Trans->Visible());
        Main->Setting->SetrTransSampleTime(0.01);
        Main->Setting->SetlRecordLength(100);
    }
    // Whether the page names the file (its whole name, as opened).
    static bool PageNames(uint8_t code, const std::string& file) {
        for (const std::string& line : HardCopyPageTexts(code))
            if (line.find(",\"" + file + "\")") != std::string::npos) return true;
        return false;
    }
};

TEST_F(FileCaptions, SaveAndOpenNameTheMeasurementUntilALiveRecord) {
    ASSERT_TRUE(ForceDirectories(TempDir + "/Messungen"));
    StartProgram();
    Press(Main->ScopeButton, true);
    Measure(300);
    const std::string scopeTitle = Title(627);
    ASSERT_EQ(Scope->Caption(), scopeTitle);
    Scope->HoldRunButton->Click();
    Application.ProcessMessages();
    ASSERT_EQ(Main->Setting->amAcquisitionMode(), amHold);

    const std::string saved = TempDir + "/Messungen/Run One.DAT";
    FileCommand(Scope->MainMenu, 5, saved);
    ASSERT_TRUE(FileExists(saved));
    EXPECT_EQ(Scope->Caption(), scopeTitle + "  (" + saved + ")");
    // A refresh of the caption (a language change, the next activation)
    // keeps the name.
    Scope->UpdateCaption(false, "");
    EXPECT_EQ(Scope->Caption(), scopeTitle + " (" + saved + ")");

    const std::string other = TempDir + "/other.dat";
    FileCommand(Scope->MainMenu, 5, other);
    FileCommand(Scope->MainMenu, 6, saved);
    EXPECT_EQ(Scope->Caption(), scopeTitle + "  (" + saved + ")");
    Measure(300);
    EXPECT_EQ(Scope->Caption(), scopeTitle + "  (" + saved + ")")
        << "held: the opened record is still shown";
    // Run: the live record replaces the opened one, and its name goes.
    Scope->HoldRunButton->Click();
    Measure(300);
    EXPECT_EQ(Main->Setting->amAcquisitionMode(), amContinuous);
    EXPECT_EQ(Scope->Caption(), scopeTitle);

    // The spectrum analyzer's save and open.
    Press(Main->SpectrumButton, true);
    Measure(300);
    const std::string spectrumTitle = Title(16273);
    ASSERT_EQ(Spectrum->Caption(), spectrumTitle);
    const std::string spectrum = TempDir + "/Messungen/Spek1 Test.dat";
    FileCommand(Spectrum->MainMenu, 5, spectrum);
    EXPECT_EQ(Spectrum->Caption(), spectrumTitle + "  (" + spectrum + ")");
    FileCommand(Spectrum->MainMenu, 6, saved);
    EXPECT_EQ(Spectrum->Caption(), spectrumTitle + "  (" + saved + ")");
    Main->Setting->SetamAcquisitionMode(amContinuous);
    Measure(300);
    EXPECT_EQ(Spectrum->Caption(), spectrumTitle);
}

TEST_F(FileCaptions, TheRecorderNamesItsRecordUntilTheNextStarts) {
    ASSERT_NO_FATAL_FAILURE(StartRecorder());
    const std::string title = Title(15052);
    ASSERT_EQ(Trans->Caption(), title);
    // A record to save (an empty recorder has none).
    RecordFromStart();
    ASSERT_EQ(Trans->Caption(), title);
    ASSERT_TRUE(ForceDirectories(TempDir + "/Documents"));
    const std::string saved = TempDir + "/Documents/RecText Two.dat";
    FileCommand(Trans->MainMenu, 5, saved);
    ASSERT_TRUE(FileExists(saved));
    EXPECT_EQ(Trans->Caption(), title + "  (" + saved + ")");
    FileCommand(Trans->MainMenu, 6, saved);
    EXPECT_EQ(Trans->Caption(), title + "  (" + saved + ")");

    // A new record: each turn of its loop moves the clock on.
    std::string whileRecording;
    bool pumping = true;
    HWND pump = 0;
    pump = AllocateHWnd([&](TMessage&) {
        if (!pumping) return;
        Clock.Wait(2);
        if (Trans->bRecording && whileRecording.empty()) whileRecording = Trans->Caption();
        PostMessage(pump, WM_USER);
    });
    PostMessage(pump, WM_USER);
    Trans->StartButton->Click();
    for (int i = 0; i < 4; ++i)
        Application.ProcessMessages();
    pumping = false;
    DeallocateHWnd(pump);
    EXPECT_EQ(whileRecording, title);
    EXPECT_EQ(Trans->Caption(), title);
}

// A saved and an opened record, then Erase: the recorder shows no record of
// any file any more, so neither its caption nor its page (which names the
// file a record was read from or saved to) names the file.
TEST_F(FileCaptions, EraseTakesTheFileFromTheRecordersCaptionAndPage) {
    ASSERT_NO_FATAL_FAILURE(StartRecorder());
    const std::string title = Title(15052);
    RecordFromStart();
    const std::string saved = TempDir + "/Erased Run.dat";
    for (const int command : {5, 6}) { // Save measurement, Open measurement
        SCOPED_TRACE(command == 5 ? "saved" : "opened");
        if (command == 6) RecordFromStart();
        FileCommand(Trans->MainMenu, command, saved);
        ASSERT_EQ(Trans->Caption(), title + "  (" + saved + ")");
        ASSERT_TRUE(PageNames(HardCopyTrans, saved));
        Trans->EraseButton->Click();
        Application.ProcessMessages();
        EXPECT_EQ(Trans->Caption(), title);
        EXPECT_FALSE(PageNames(HardCopyTrans, saved));
    }
}

// The voltmeter's settings saved and read under a name with capitals and a
// blank: that very file, no lower-case twin beside it; the generator plays
// a measurement stored under such a name and shows the name as chosen.
TEST_F(FileCaptions, VoltmeterAndGeneratorUseTheNameAsOnDisk) {
    const std::string dir = TempDir + "/Messungen/";
    ASSERT_TRUE(ForceDirectories(dir));
    StartProgram();
    Press(Main->VoltButton, true);
    ASSERT_TRUE(VoltMeter->Visible());
    const std::string settings = dir + "Volt Setup.SET";
    FileCommand(VoltMeter->MainMenu, 0, settings);
    const Extended time = VoltMeter->rMeasuringTime;
    VoltMeter->rMeasuringTime = time * 2;
    FileCommand(VoltMeter->MainMenu, 1, settings);
    EXPECT_EQ(VoltMeter->rMeasuringTime, time);
    Press(Main->VoltButton, false);

    Press(Main->ScopeButton, true);
    Measure(300);
    Scope->HoldRunButton->Click();
    Application.ProcessMessages();
    const std::string wave = dir + "Wave One.DAT";
    FileCommand(Scope->MainMenu, 5, wave);
    std::vector<std::string> names = ListFiles(dir, "");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Volt Setup.SET", "Wave One.DAT", "Wave One.geg",
                                               "Wave One.ref"}));
    Press(Main->GeneratorButton, true);
    ASSERT_TRUE(FunctionGenerator->Visible());
    Dialogs.AnswerFile(wave);
    FunctionGenerator->SignalTypeClick(FunctionGenerator->rbFile);
    EXPECT_EQ(FunctionGenerator->Settings->SignalKind(), kKindArbitrary);
    EXPECT_EQ(FunctionGenerator->FileName(), wave);
    EXPECT_EQ(FunctionGenerator->Settings->WaveformName(), wave);
    for (const auto& b : Dialogs.Boxes)
        ADD_FAILURE() << b.Text;
}

// The spectrum analyzer saves and opens its measurement, then the
// oscilloscope, which draws that record, saves and opens its own. A spectrum
// closed meanwhile keeps showing the spectra it computed: its caption and its
// page name its file. A spectrum open meanwhile computes the oscilloscope's
// record: each window's caption and page name the file of the record it
// shows.
TEST_F(FileCaptions, APageNamesTheFileOfTheRecordItsWindowShows) {
    StartProgram();
    const std::string spectrumTitle = Title(16273), scopeTitle = Title(627);
    for (const bool spectrumOpen : {false, true}) {
        SCOPED_TRACE(spectrumOpen ? "spectrum open" : "spectrum closed");
        Press(Main->SpectrumButton, true);
        Measure(300);
        Spectrum->HoldRunButton->Click();
        Application.ProcessMessages();
        ASSERT_EQ(Main->Setting->amAcquisitionMode(), amHold);
        const std::string spectrum = TempDir + "/Spek1 Test.dat";
        FileCommand(Spectrum->MainMenu, 5, spectrum);
        FileCommand(Spectrum->MainMenu, 6, spectrum);
        ASSERT_EQ(Spectrum->Caption(), spectrumTitle + "  (" + spectrum + ")");
        EXPECT_TRUE(PageNames(HardCopySpectrum, spectrum));
        if (!spectrumOpen) Press(Main->SpectrumButton, false);

        Press(Main->ScopeButton, true);
        // It draws the record the spectrum opened, and names its file.
        EXPECT_TRUE(Scope->Caption().ends_with("(" + spectrum + ")")) << Scope->Caption();
        EXPECT_TRUE(PageNames(HardCopyScope, spectrum));
        const std::string scope = TempDir + "/ScopeRec.dat";
        FileCommand(Scope->MainMenu, 5, scope);
        FileCommand(Scope->MainMenu, 6, scope);
        EXPECT_EQ(Scope->Caption(), scopeTitle + "  (" + scope + ")");
        EXPECT_TRUE(PageNames(HardCopyScope, scope));
        if (!spectrumOpen) Press(Main->SpectrumButton, true);
        const std::string& shown = spectrumOpen ? scope : spectrum;
        // (Reopened, its caption was refreshed: one blank before the name.)
        EXPECT_TRUE(Spectrum->Caption().ends_with(" (" + shown + ")")) << Spectrum->Caption();
        EXPECT_TRUE(PageNames(HardCopySpectrum, shown));
        EXPECT_FALSE(PageNames(HardCopySpectrum, spectrumOpen ? spectrum : scope));

        // Measuring again: the live record replaces the opened ones, and no
        // page names a file.
        Main->Setting->SetamAcquisitionMode(amContinuous);
        Measure(300);
        EXPECT_FALSE(PageNames(HardCopySpectrum, shown));
        EXPECT_FALSE(PageNames(HardCopyScope, scope));
        Press(Main->ScopeButton, false);
        Press(Main->SpectrumButton, false);
    }
}

// A two-channel file opened while only channel 1 is measured: the ticked
// item of File > Read mode says what the open reads, the file's signals or
// the current ones.
TEST_F(FileCaptions, TheTickedReadModeSaysWhatOpenReadsOfATwoChannelFile) {
    StartProgram();
    Press(Main->ScopeButton, true);
    Main->Setting->SetmMeasureMode(mCh12);
    Measure(300);
    Scope->HoldRunButton->Click();
    Application.ProcessMessages();
    const std::string two = TempDir + "/two.dat";
    FileCommand(Scope->MainMenu, 5, two);
    TMenuItem* readMode = MenuItemAt(Scope->MainMenu->Items(), {0, 4});
    ASSERT_NE(readMode, nullptr);
    ASSERT_EQ(readMode->Count(), 2);
    struct TCase {
        const char* Says;   // the ticked item's text
        TMeasureMode Reads; // what the open then shows
    };
    for (const TCase& c :
         {TCase{"Read all signals", mCh12}, TCase{"Read current signals only", mCh1}}) {
        SCOPED_TRACE(c.Says);
        // The item of that text chosen, as the user chooses it by its text.
        int chosen = -1;
        for (int i = 0; i < readMode->Count(); ++i)
            if (StripAmpersands(readMode->Items(i)->Caption()) == c.Says) chosen = i;
        ASSERT_GE(chosen, 0);
        readMode->Items(chosen)->Click();
        Application.ProcessMessages();
        // The submenu opening sets its marks: the chosen item is ticked.
        Scope->Perform(WM_INITMENUPOPUP, static_cast<WPARAM>(readMode->Handle()), 4);
        EXPECT_TRUE(readMode->Items(chosen)->Checked());
        EXPECT_FALSE(readMode->Items(1 - chosen)->Checked());
        Main->Setting->SetmMeasureMode(mCh1);
        Application.ProcessMessages();
        FileCommand(Scope->MainMenu, 6, two);
        EXPECT_EQ(Main->Setting->mMeasureMode(), c.Reads);
    }
}

// The memo's text dialog takes "a|b" and "C:\x\" as two lines; saved with
// the measurement and opened again, the memo shows them as typed.
TEST_F(FileCaptions, AMemoHoldingABarComesBackAsTyped) {
    StartProgram();
    Press(Main->ScopeButton, true);
    Measure(300);
    Scope->HoldRunButton->Click();
    Application.ProcessMessages();
    TCompleteDisplay* d = Scope->Display;
    Scope->CommentButton->Click();
    ASSERT_EQ(d->MemoComponent->MemoCount(), 1);
    ASSERT_NE(MemoTextDlg, nullptr);
    Later([] {
        MemoTextDlg->Memo1->Lines()->Clear();
        MemoTextDlg->Memo1->Lines()->Add("a|b");
        MemoTextDlg->Memo1->Lines()->Add("C:\\x\\");
        MemoTextDlg->OKBtn->Click();
    });
    d->MemoPopupMenu->SetTag(1);
    d->MemoPopupMenu->Items()->Items(0)->Click();
    TCommentMemo* memo = d->MemoComponent->GetMemo(1);
    ASSERT_EQ(memo->Caption()->Count(), 2);
    EXPECT_EQ(memo->Caption()->Get(0), "a|b");
    EXPECT_EQ(memo->Caption()->Get(1), "C:\\x\\");

    const std::string saved = TempDir + "/memo.dat";
    FileCommand(Scope->MainMenu, 5, saved);
    d->MemoComponent->Clear();
    FileCommand(Scope->MainMenu, 6, saved);
    ASSERT_EQ(d->MemoComponent->MemoCount(), 1);
    memo = d->MemoComponent->GetMemo(1);
    ASSERT_EQ(memo->Caption()->Count(), 2);
    EXPECT_EQ(memo->Caption()->Get(0), "a|b");
    EXPECT_EQ(memo->Caption()->Get(1), "C:\\x\\");

    // The text dialog shows the lines as they are, "|" and "\" included.
    std::vector<std::string> shown;
    Later([&shown] {
        for (int i = 0; i < MemoTextDlg->Memo1->Lines()->Count(); ++i)
            shown.push_back(MemoTextDlg->Memo1->Lines()->Get(i));
        MemoTextDlg->CancelBtn->Click();
    });
    d->MemoPopupMenu->SetTag(1);
    d->MemoPopupMenu->Items()->Items(0)->Click();
    EXPECT_EQ(shown, (std::vector<std::string>{"a|b", "C:\\x\\"}));
}

// File > Save measurement and Save settings under typed names with dots:
// each name its own files; saved again, the question names the files and No
// writes nothing; each data file opens its own record.
TEST_F(FileCaptions, TypedNamesSaveAndOpenFilesOfTheirOwn) {
    const std::string dir = TempDir + "/Runs/";
    ASSERT_TRUE(ForceDirectories(dir));
    StartProgram();
    Press(Main->ScopeButton, true);
    struct TCase {
        std::string typed, data, base;
    };
    const TCase cases[] = {{"Run 2.5 kHz", "Run 2.5 kHz.dat", "Run 2.5 kHz"},
                           {"Run 2.7 kHz", "Run 2.7 kHz.dat", "Run 2.7 kHz"},
                           {"a.b.c", "a.b.c.dat", "a.b.c"},
                           {"Probe 1.5V", "Probe 1.5V.dat", "Probe 1.5V"},
                           {"x.dat", "x.dat", "x"},
                           {"X.DAT", "X.DAT", "X"}};
    TKX520& hw = *Main->Hardware;
    std::vector<std::vector<uint16_t>> records;
    std::vector<std::string> expected;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.typed);
        Main->Setting->SetamAcquisitionMode(amContinuous);
        Measure(300);
        Scope->HoldRunButton->Click();
        Application.ProcessMessages();
        const int32_t n = Main->MeasurementSetting->lRecordLength();
        records.emplace_back(hw.ChannelData[1], hw.ChannelData[1] + n);
        FileCommand(Scope->MainMenu, 5, dir + c.typed);
        FileCommand(Scope->MainMenu, 0, dir + c.typed);
        for (const std::string& f : {c.data, c.base + ".geg", c.base + ".ref", c.base + ".set"})
            expected.push_back(f);
        EXPECT_EQ(Scope->Caption(), Title(627) + "  (" + dir + c.data + ")");
    }
    std::vector<std::string> names = ListFiles(dir, "");
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(Dialogs.Boxes.empty());

    // Saved again under the first name: asked, the files named; No goes
    // back to the dialog, which is cancelled: nothing written.
    const std::string before = ReadFileBytes(dir + "Run 2.5 kHz.dat");
    Main->Setting->SetamAcquisitionMode(amContinuous);
    Measure(300);
    Scope->HoldRunButton->Click();
    Application.ProcessMessages();
    for (const int item : {5, 0}) { // Save measurement, Save settings
        Dialogs.Clear();
        Dialogs.Answers = {IDNO};
        Dialogs.AnswerFile(dir + (item == 5 ? "Run 2.5 kHz" : "Probe 1.5V"));
        Dialogs.CancelFile();
        Scope->MainMenu->Items()->Items(0)->Items(item)->Click();
        Application.ProcessMessages();
        ASSERT_EQ(Dialogs.Boxes.size(), 1u);
        EXPECT_EQ(Dialogs.CallsOf(TRecordingDialogService::kSaveFile).size(), 2u);
        EXPECT_EQ(Dialogs.Boxes[0].Text,
                  item == 5 ? "These files already exist:\n" + dir + "Run 2.5 kHz.dat\n" + dir +
                                  "Run 2.5 kHz.geg\n" + dir +
                                  "Run 2.5 kHz.ref\nDo you want to replace them?"
                            : dir + "Probe 1.5V.set already exists.\nDo you want to replace it?");
    }
    EXPECT_EQ(ReadFileBytes(dir + "Run 2.5 kHz.dat"), before);
    Dialogs.Clear();

    // Each opens its own record.
    for (size_t k = 0; k < std::size(cases); ++k) {
        const TCase& c = cases[k];
        SCOPED_TRACE(c.data);
        FileCommand(Scope->MainMenu, 6, dir + c.data);
        EXPECT_EQ(Scope->Caption(), Title(627) + "  (" + dir + c.data + ")");
        const size_t from = size_t(std::max(hw.lUnfilledSamples, 0));
        ASSERT_EQ(size_t(Main->Setting->lRecordLength()), records[k].size());
        EXPECT_TRUE(
            std::equal(records[k].begin() + from, records[k].end(), hw.ChannelData[1] + from));
    }
    EXPECT_TRUE(Dialogs.Boxes.empty());
}

// File > Data file type Text, a binary measurement opened: Text is still
// ticked, and the next save writes a text file; the binary file opened as
// binary, its type read from the file.
TEST_F(FileCaptions, TheChosenDataFileTypeStaysAfterAnOpen) {
    StartProgram();
    Press(Main->ScopeButton, true);
    Measure(300);
    Scope->HoldRunButton->Click();
    Application.ProcessMessages();
    TMenuItem* type = MenuItemAt(Scope->MainMenu->Items(), {0, 3});
    ASSERT_NE(type, nullptr);
    type->Items(0)->Click(); // Binary
    Application.ProcessMessages();
    const std::string binary = TempDir + "/bin.dat";
    FileCommand(Scope->MainMenu, 5, binary);
    ASSERT_EQ(ReadFileBytes(binary).substr(0, 2), "\x3C\xAA");
    type->Items(1)->Click(); // Text
    Application.ProcessMessages();
    FileCommand(Scope->MainMenu, 6, binary);
    EXPECT_EQ(Scope->Caption(), Title(627) + "  (" + binary + ")");
    EXPECT_EQ(Main->asApplicationSetting->ftDataFileType(), ftASCII);
    Scope->Perform(WM_INITMENUPOPUP, static_cast<WPARAM>(type->Handle()), 3);
    EXPECT_FALSE(type->Items(0)->Checked());
    EXPECT_TRUE(type->Items(1)->Checked());
    const std::string after = TempDir + "/after.dat";
    FileCommand(Scope->MainMenu, 5, after);
    EXPECT_EQ(ReadFileBytes(after).substr(0, 2), "; ");
    EXPECT_TRUE(Dialogs.Boxes.empty());
}

// Text files read with a plain CSV reader: a channel-1 record taken after a
// two-channel one, and a recorder record, hold a number exactly where their
// channel 1 holds a sample, and empty fields for channel 2 (whose buffer
// still holds the earlier record), channels 3 and 4 and a reference not
// shown.
TEST_F(FileCaptions, ATextFileHoldsNumbersOnlyWhereSomethingWasMeasured) {
    StartProgram();
    TMenuItem* type = MenuItemAt(Scope->MainMenu->Items(), {0, 3});
    ASSERT_NE(type, nullptr);
    type->Items(1)->Click(); // Text
    Application.ProcessMessages();
    TKX520& hw = *Main->Hardware;
    Main->Ref1.assign(kChannelBufferWords, 40000); // a reference not shown
    ASSERT_EQ(Main->Setting->rmReferenceMode(), rmNone);
    struct TCase {
        std::string file;
        TMainMenu* menu;
        TSampleSpan held;
    };
    std::vector<TCase> cases;

    Press(Main->ScopeButton, true);
    Main->Setting->SetmMeasureMode(mCh12);
    Measure(300);
    Main->Setting->SetmMeasureMode(mCh1);
    Measure(300);
    Scope->HoldRunButton->Click();
    Application.ProcessMessages();
    int32_t n = Main->MeasurementSetting->lRecordLength();
    ASSERT_FALSE(RecordSampleSpan(hw.ChannelData[2], n - 1).Empty()) << "the earlier record";
    cases.push_back({TempDir + "/ch1.dat", Scope->MainMenu,
                     RecordSampleSpan(hw.ChannelData[1], n - 1, hw.lUnfilledSamples)});
    FileCommand(Scope->MainMenu, 5, cases.back().file);
    Press(Main->ScopeButton, false);

    Press(Main->TransButton, true);
    ASSERT_TRUE(Trans->Visible());
    Main->Setting->SetrTransSampleTime(0.01);
    Main->Setting->SetlRecordLength(100);
    RecordFromStart();
    n = Main->MeasurementSetting->lRecordLength();
    TSampleSpan recorded = RecordSampleSpan(hw.ChannelData[1], n - 1);
    if (hw.lRecordedSamples >= 0) recorded = recorded.Within(0, hw.lRecordedSamples - 1);
    cases.push_back({TempDir + "/rec.dat", Trans->MainMenu, recorded});
    FileCommand(Trans->MainMenu, 5, cases.back().file);

    for (const TCase& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_FALSE(c.held.Empty());
        const auto rows = CsvSampleRows(ReadFileBytes(c.file));
        ASSERT_GT(rows.size(), 0u);
        int misplaced = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            const auto& row = rows[i];
            ASSERT_EQ(row.size(), 11u) << i;
            if (IsNumber(row[2]) != c.held.Holds(int64_t(i))) ++misplaced;
            if (!IsNumber(row[2]) && !row[2].empty()) ++misplaced;
            for (size_t f = 3; f <= 10; ++f)
                if (!row[f].empty()) ++misplaced;
        }
        EXPECT_EQ(misplaced, 0);
    }
    EXPECT_TRUE(Dialogs.Boxes.empty());
}

// A recorder record whose reference settings file is gone opens, references
// off, with one note in the recorder's status line and no message.
TEST_F(FileCaptions, ARecordOpensWithoutItsReferenceFile) {
    ASSERT_NO_FATAL_FAILURE(StartRecorder());
    RecordFromStart();
    const std::string saved = TempDir + "/Rec 1.5 s.dat";
    FileCommand(Trans->MainMenu, 5, saved);
    ASSERT_TRUE(DeleteFile(TempDir + "/Rec 1.5 s.ref"));
    FileCommand(Trans->MainMenu, 6, saved);
    EXPECT_TRUE(Dialogs.Boxes.empty());
    EXPECT_EQ(Trans->Caption(), Title(15052) + "  (" + saved + ")");
    EXPECT_EQ(Main->Setting->rmReferenceMode(), rmNone);
    EXPECT_EQ(Trans->HintBar->Caption(), " Opened without references: the reference settings "
                                         "file " +
                                             TempDir + "/Rec 1.5 s.ref was not found.");
}

// The generator given a scope record whose first 437 positions hold no
// sample (triggered before its 50 % pre-trigger part was filled): refused
// with the count, the kind as it was; a binary file cut in half: refused as
// the oscilloscope refuses it; the whole record plays, with no position at
// 0 V.
TEST_F(FileCaptions, TheGeneratorPlaysOnlyWholeMeasuredRecords) {
    StartProgram();
    Press(Main->ScopeButton, true);
    TSettings& live = *Main->Setting;
    live.SetptPreTrigKind(ptPercentage);
    live.SetrPreTrigValue(50);
    Measure(1000);
    Scope->HoldRunButton->Click();
    Application.ProcessMessages();
    TKX520& hw = *Main->Hardware;
    const int32_t n = Main->MeasurementSetting->lRecordLength();
    ASSERT_GT(n, 437);
    ASSERT_LT(n, 1010);
    // A triangle well above 0 V in channel 1.
    for (int32_t i = 0; i < n; ++i)
        hw.ChannelData[1][i] = uint16_t(45000 + 20 * std::abs(i - n / 2));
    hw.lUnfilledSamples = 0;
    const std::string whole = TempDir + "/whole.dat", cut = TempDir + "/cut.dat";
    FileCommand(Scope->MainMenu, 5, whole);
    FileCommand(Scope->MainMenu, 5, cut);
    const std::string bytes = ReadFileBytes(whole);
    WriteFileAtomic(cut, bytes.substr(0, bytes.size() / 2));
    std::fill_n(hw.ChannelData[1], 437, kNoSample);
    hw.lUnfilledSamples = 437;
    const std::string half = TempDir + "/half.dat";
    FileCommand(Scope->MainMenu, 5, half);
    ASSERT_TRUE(Dialogs.Boxes.empty());

    Press(Main->GeneratorButton, true);
    ASSERT_TRUE(FunctionGenerator->Visible());
    const int kind = FunctionGenerator->Settings->SignalKind();
    struct TCase {
        std::string file, message;
    };
    for (const TCase& c :
         {TCase{half, "The file " + half + " cannot be played as a waveform: 437 of its " +
                          IntToStr(n) + " positions hold no measured sample."},
          TCase{cut, "The file " + cut + " could not be read: the data are unusable."}}) {
        SCOPED_TRACE(c.file);
        Dialogs.Clear();
        Dialogs.AnswerFile(c.file);
        FunctionGenerator->SignalTypeClick(FunctionGenerator->rbFile);
        ASSERT_EQ(Dialogs.Boxes.size(), 1u);
        EXPECT_EQ(Dialogs.Boxes[0].Text, c.message);
        EXPECT_EQ(FunctionGenerator->Settings->SignalKind(), kind);
    }
    Dialogs.Clear();
    Dialogs.AnswerFile(whole);
    FunctionGenerator->SignalTypeClick(FunctionGenerator->rbFile);
    EXPECT_TRUE(Dialogs.Boxes.empty());
    ASSERT_EQ(FunctionGenerator->Settings->SignalKind(), kKindArbitrary);
    // The memory after the record holds 0 V; no position of the record does.
    ASSERT_EQ(hw.lArbLengthRequest, 1024);
    const uint16_t zero = hw.ArbitraryBuffer[1020];
    int flat = 0;
    for (int32_t i = 0; i < n; ++i)
        flat += hw.ArbitraryBuffer[size_t(i)] == zero;
    EXPECT_EQ(flat, 0);
}

} // namespace
} // namespace kardeno::test
