// Saving and opening the trio of a measurement, and the plain settings file:
// the names of the files a typed name gives, order of the writers, read-only
// members, room, failures that keep an older trio, missing settings files,
// references that go with their settings, unusable data files and the
// selection.
#include "csv_rows.h"
#include "dialogs/textdlg.h"
#include "file_windows_fixture.h"
#include "fileio_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// Saves and opens measurements in a temporary directory, then checks the files on disk, the
// message boxes, the calls made to the other windows and the live settings and samples. Windows
// and Dialogs log those calls and boxes, while Fake holds the settings objects that a test
// prepares beforehand and compares afterwards. A trio is written from MeasurementSetting and
// ReferenceSetting, a plain settings file from Setting, and an open brings the file's values into
// Setting. SaveTrio supplies the starting files and empties both logs, so an expected list begins
// with the operation under test.
class Measurement : public MeasurementFileFixture {
protected:
    // The free-space query is set by a free function and so outlives a test. The room test
    // installs a lambda that refers to its own local variables, so the query is emptied here
    // before another test can save and call it.
    void TearDown() override {
        SetFreeSpaceQuery({});
        MeasurementFileFixture::TearDown();
    }
    // The files of the temporary directory, sorted.
    std::vector<std::string> Listing() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(TempDir))
            names.push_back(e.path().filename().string());
        // A directory iterator gives its entries in no fixed order; sorting lets the tests compare
        // the result with a literal list. Capitals sort before small letters, by byte value.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Bytes(const std::string& name) { return ReadFileBytes(Path(name)); }
    std::vector<std::string> BoxTexts() {
        std::vector<std::string> texts;
        for (const auto& b : Dialogs.Boxes)
            texts.push_back(b.Text);
        return texts;
    }
    // A saved measurement of n samples with channel 1 counting up from first.
    void SaveTrio(const std::string& name, int32_t n, uint16_t first) {
        // The record length is set first, then channel 1 is filled for exactly that many samples:
        // n = 4 and first = 100 give 100, 101, 102, 103. Other channels and the references are
        // saved as the caller left them, so fill those before calling this.
        Record(n);
        for (int32_t i = 0; i < n; ++i)
            Source(1)[i] = static_cast<uint16_t>(first + i);
        ASSERT_TRUE(SaveMeasurement(dtScope, Path(name)));
        // The save has logged its own writer calls and caption update. Without clearing them, the
        // checks that a later refused or failed operation called nothing would see the entries of
        // this preparation.
        Windows.Calls.clear();
        Dialogs.Clear();
    }
    std::vector<std::string> MemoLines() {
        std::vector<std::string> lines;
        const TStrings* l = TextInfoDlg->Memo1->Lines();
        for (int i = 0; i < l->Count(); ++i)
            lines.push_back(l->Strings(i));
        return lines;
    }

    TRecordingFileWindows Windows;
};

} // namespace

// ------------------------------------------------------------ saving

TEST_F(Measurement, SaveWritesTheTrioThroughEveryWriterInOrder) {
    Record(4);
    Fill(1, {1, 2, 3, 4});
    ASSERT_TRUE(SaveMeasurement(dtScope, Path("m.dat")));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"m.dat", "m.geg", "m.ref"}));
    // The order is part of what is checked: the cursor states are stored before the first writer
    // runs, the writers that add to the .geg file follow, and the caption changes last, once the
    // files are there.
    const std::vector<std::string> expected = {"StoreCursorState(1)",
                                               "StoreCursorState(3)",
                                               "StoreCursorState(4)",
                                               "Voltmeter.Save(.geg)",
                                               "Generator.Save(.geg)",
                                               "Values1.Write(.geg)",
                                               "Values3.Write(.geg)",
                                               "Values4.Write(.geg)",
                                               "Memos.Save ScopeMemo (.geg)",
                                               "Memos.Save SpectrumMemo (.geg)",
                                               "Memos.Save TransientMemo (.geg)",
                                               "UpdateCaption(1," + Path("m.dat") + ")"};
    EXPECT_EQ(Windows.Calls, expected);
    // The measured settings come first, with the layout and the instrument
    // the measurement was saved with.
    EXPECT_NE(Windows.MeasuredTextAtVoltmeter.find("[Horizontal]"), std::string::npos);
    // The file is read back into fresh settings. It says binary although MeasurementSetting still
    // says text, so the save must put the layout it really used into the file without altering the
    // settings in memory.
    TSettings read;
    std::vector<std::string> faulty;
    read.ReadSettingsFile(Path("m.geg"), mCh12, faulty);
    EXPECT_EQ(read.ftDataFileType(), ftBinary);
    EXPECT_EQ(read.dtActiveDevice(), dtScope);
    EXPECT_EQ(Fake->MeasurementSetting->ftDataFileType(), ftASCII); // kept as it was
    EXPECT_NE(Bytes("m.ref").find("[Horizontal]"), std::string::npos);
    EXPECT_TRUE(Dialogs.Boxes.empty());
}

TEST_F(Measurement, AReadOnlyMemberOfTheTrioWritesNothing) {
    struct Case {
        std::vector<std::string> readOnly;
        std::string named;
    };
    // The two cases with a pair of read-only files fix which one is named: the data file before
    // the reference file, and the reference file before the measured settings. A single message is
    // expected even when two members are read-only.
    const Case cases[] = {{{"m.dat"}, "m.dat"},
                          {{"m.ref"}, "m.ref"},
                          {{"m.geg"}, "m.geg"},
                          {{"m.geg", "m.ref"}, "m.ref"},
                          {{"m.dat", "m.ref"}, "m.dat"}};
    Record(4);
    for (const Case& c : cases) {
        // Each case starts from an empty directory, so that the listing below shows its own
        // read-only files and nothing left by the case before.
        for (const auto& e : std::filesystem::directory_iterator(TempDir))
            std::filesystem::remove(e.path());
        for (const std::string& f : c.readOnly) {
            Put(f, "old");
            ::chmod(Path(f).c_str(), 0444);
        }
        Dialogs.Clear();
        Windows.Calls.clear();
        EXPECT_FALSE(SaveMeasurement(dtScope, Path("m.dat"))) << c.named;
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The measurement could not be saved to " +
                                                       Path(c.named) +
                                                       ": the file is read-only. It is still "
                                                       "shown and can be saved elsewhere."});
        // Not even a cursor state is stored, so all three members have to be checked before the
        // first step of the save.
        EXPECT_TRUE(Windows.Calls.empty());
        // Listing is sorted, so the names in a case's readOnly list have to be in alphabetical
        // order too, as m.geg before m.ref.
        EXPECT_EQ(Listing(), c.readOnly);
        for (const std::string& f : c.readOnly) {
            EXPECT_EQ(Bytes(f), "old");
            ::chmod(Path(f).c_str(), 0644);
        }
    }
}

TEST_F(Measurement, SettingsFileTakesTheSettingsExtensionAndNoMemos) {
    Put("m.geg", "measured");
    // The live settings are changed here, not MeasurementSetting, because a plain settings file is
    // written from the live ones. 0.25 has an exact binary value, which allows the comparison for
    // equality after reading it back.
    Fake->Setting->SetrTrigTimeOut(0.25);
    SaveSettingsFile(Path("m.dat"));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"m.geg", "m.set"}));
    EXPECT_EQ(Bytes("m.geg"), "measured");
    // Unlike in a trio, the generator comes after the value windows, and no cursor state, memo or
    // caption call is expected.
    EXPECT_EQ(Windows.Calls,
              (std::vector<std::string>{"Voltmeter.Save(.set)", "Values1.Write(.set)",
                                        "Values3.Write(.set)", "Values4.Write(.set)",
                                        "Generator.Save(.set)"}));
    TSettings read;
    std::vector<std::string> faulty;
    read.ReadSettingsFile(Path("m.set"), mCh12, faulty);
    EXPECT_EQ(read.rTrigTimeOut(), 0.25);

    ::chmod(Path("m.set").c_str(), 0444);
    // The log still holds the five calls of the first save. Emptied here, it shows that the
    // read-only file is noticed before any writer is asked.
    Windows.Calls.clear();
    SaveSettingsFile(Path("m.dat"));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The file " + Path("m.set") +
                                                   " could not be written: the file is "
                                                   "read-only."});
    EXPECT_TRUE(Windows.Calls.empty());
    ::chmod(Path("m.set").c_str(), 0644);
}

TEST_F(Measurement, RoomIsTheDataFileAndElevenThousandBytes) {
    // For binary data the need is 16 bytes a sample, 12 more bytes and 11000 for the rest: 16000 +
    // 12 + 11000 = 27012, and 11012 for no samples. For text it is the third argument, 120 bytes a
    // sample and the same 11000.
    EXPECT_EQ(RoomNeeded(ftBinary, 1000, 0), 27012);
    EXPECT_EQ(RoomNeeded(ftASCII, 1000, 500), 500 + 120000 + 11000);
    EXPECT_EQ(RoomNeeded(ftBinary, 0, 0), 11012);

    Record(1000);
    std::string asked;
    // One byte less than the 27012 needed for 1000 binary samples. The lambda refers to this
    // variable, so assigning to it later changes the answer without installing a new query.
    int64_t free = 27011;
    SetFreeSpaceQuery([&](const std::string& path) {
        asked = path;
        return free;
    });
    EXPECT_FALSE(SaveMeasurement(dtScope, Path("m.dat")));
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{"The measurement could not be saved to " + Path("m.dat") +
                                       ": the disk is full. It is still shown and "
                                       "can be saved elsewhere."});
    EXPECT_TRUE(Listing().empty());
    EXPECT_TRUE(Windows.Calls.empty()); // no caption either
    // The query is given the directory with its closing slash, not the name of the data file,
    // which does not exist yet.
    EXPECT_EQ(asked, TempDir + "/");

    // Exactly the needed number of bytes is enough; the save is refused just below it.
    free = 27012;
    Dialogs.Clear();
    EXPECT_TRUE(SaveMeasurement(dtScope, Path("m.dat")));
    EXPECT_TRUE(Dialogs.Boxes.empty());
}

TEST_F(Measurement, AFailedWriterLeavesTheOlderTrioAndNoTemporary) {
    SaveTrio("m.dat", 4, 100);
    const std::string oldData = Bytes("m.dat"), oldMeasured = Bytes("m.geg"),
                      oldReference = Bytes("m.ref");
    // Samples and both settings objects are changed after the first save, so that each member of a
    // new trio would differ in its bytes from the old one. Saving the same content again could not
    // show whether a file had been replaced.
    Fill(1, {9, 9, 9, 9});
    Fake->MeasurementSetting->SetrTrigTimeOut(0.5);
    Fake->ReferenceSetting->SetrTrigTimeOut(0.5);

    struct Case {
        std::string failing, throwing;
        bool blockReference;
        std::string message;
    };
    const std::string reference = "The measurement could not be saved to " + Path("m.ref") + ": ";
    const std::string measured = "The measurement could not be saved to " + Path("m.geg") + ": ";
    // The first case blocks the reference file, so the message names m.ref. The others stop a
    // writer that adds to the measured settings, by a reported failure or by an exception, so the
    // message names m.geg. They reach from the first such writer, the voltmeter, to the last, the
    // transient memos: a failure after nearly everything is written must still leave the old
    // files.
    const Case cases[] = {
        {"", "", true, reference},
        {"Voltmeter.Save", "", false, measured},
        {"", "Generator.Save", false, measured},
        {"Values3.Write", "", false, measured},
        {"Values4.Write", "", false, measured},
        {"", "Memos.Save TransientMemo ", false, measured},
    };
    for (const Case& c : cases) {
        Windows.Failing = {c.failing};
        Windows.Throwing = {c.throwing};
        // A directory standing under the temporary name of m.ref keeps a file from being created
        // there, which makes the reference file fail without touching the old m.ref.
        const std::string blocker = TemporaryNameOf(Path("m.ref"));
        if (c.blockReference) std::filesystem::create_directory(blocker);
        Dialogs.Clear();
        EXPECT_FALSE(SaveMeasurement(dtScope, Path("m.dat"))) << c.message;
        ASSERT_EQ(Dialogs.Boxes.size(), 1u) << c.message;
        EXPECT_NE(Dialogs.Boxes[0].Text.find(c.message), std::string::npos)
            << Dialogs.Boxes[0].Text;
        // The blocker has to go before the listing is compared. The listing then proves that the
        // failed save left no temporary file beside the three old members.
        if (c.blockReference) std::filesystem::remove(blocker);
        EXPECT_EQ(Bytes("m.dat"), oldData);
        EXPECT_EQ(Bytes("m.geg"), oldMeasured);
        EXPECT_EQ(Bytes("m.ref"), oldReference);
        EXPECT_EQ(Listing(), (std::vector<std::string>{"m.dat", "m.geg", "m.ref"}));
        // The caption would name a file that was not written, so it must stay as it was after a
        // failure.
        EXPECT_TRUE(Windows.CallsOf("UpdateCaption").empty());
    }
}

TEST_F(Measurement, ASecondFileOperationIsRefusedWithABeep) {
    // This object counts as the running operation for as long as it lives, so it has to stay in
    // scope until both calls below have been turned away. Each of them gives one beep, hence two
    // in all.
    TFileOperation running;
    ASSERT_TRUE(running.Started());
    Record(4);
    EXPECT_FALSE(SaveMeasurement(dtScope, Path("m.dat")));
    OpenMeasurement(dtScope, Path("m.dat"), mCh1, rmNone);
    EXPECT_EQ(Dialogs.Beeps.size(), 2u);
    EXPECT_TRUE(Listing().empty());
    EXPECT_TRUE(Windows.Calls.empty());
}

// ------------------------------------------------------------ opening

TEST_F(Measurement, MissingSettingsFilesAreNamedAndMeasuringGoesOn) {
    const std::string app322 = Fake->Texts->AppText<322>();
    struct Case {
        std::vector<std::string> removed;
        std::string named;
    };
    // With both settings files gone, one message is still all that appears, and it names the
    // measured settings. A missing reference file alone is no such error; that case has a test of
    // its own further down.
    const Case cases[] = {{{"m.geg"}, "m.geg"}, {{"m.geg", "m.ref"}, "m.geg"}};
    for (const Case& c : cases) {
        // Saving again in each round puts back what the previous case removed.
        SaveTrio("m.dat", 4, 100);
        for (const std::string& f : c.removed)
            std::filesystem::remove(Path(f));
        // One-shot mode is set so that the change to continuous can be seen: the abandoned open
        // itself has to switch the mode. The sevens in channel 1 serve the same purpose for the
        // samples, since the file holds 100 to 103.
        Fake->Setting->SetamAcquisitionMode(amOneShot);
        Fill(1, {7, 7, 7, 7});
        OpenMeasurement(dtScope, Path("m.dat"), mCh1, rmNone);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{app322 + Path(c.named)}) << c.named;
        EXPECT_EQ(Fake->Setting->amAcquisitionMode(), amContinuous);
        EXPECT_EQ(Words(1, 4), (std::vector<uint16_t>{7, 7, 7, 7})); // nothing read
        EXPECT_TRUE(Windows.CallsOf("Values").empty());
        EXPECT_EQ(Windows.Calls.back(), "Redraw");
        EXPECT_FALSE(TextInfoDlg->Visible());
    }
}

TEST_F(Measurement, OpenReadsTheTrioAndShowsItsProgress) {
    TSettings& m = *Fake->MeasurementSetting;
    m.SetMeasureMoment(EncodeDate(2025, 2, 3) + EncodeTime(14, 5, 9, 0));
    // The second comment line stays empty on purpose: the text window is expected to list "first"
    // and "third" directly after one another, so empty comments are left out.
    m.sScopeComment()[1] = "first";
    m.sScopeComment()[3] = "third";
    m.SetmMeasureMode(mCh1);
    m.SetrmReferenceMode(rmRef1);
    // Source 5 is the trace of the first reference; sources 1 to 4 are the channels, and reference
    // n is source 4 + n.
    Fill(5, std::vector<uint16_t>(1000, 42));
    SaveTrio("m.dat", 1000, 100);

    // The live record is made shorter and channel 1 overwritten, so a length of 1000 and samples
    // from 100 to 1099 can come from the file alone.
    Record(20);
    Fill(1, std::vector<uint16_t>(1000, 1));
    Fake->Setting->SetmMeasureMode(mCh12);
    // Two channels and two references are asked for, but the file was saved with channel 1 and
    // reference 1. Without the option to read the current signals, the file's own selection wins.
    OpenMeasurement(dtScope, Path("m.dat"), mCh12, rmRef12);

    TSettings& live = *Fake->Setting;
    EXPECT_EQ(live.lRecordLength(), 1000);
    EXPECT_EQ(live.amAcquisitionMode(), amHold);
    EXPECT_EQ(live.mMeasureMode(), mCh1);
    EXPECT_EQ(Source(1)[0], 100);
    EXPECT_EQ(Source(1)[999], 1099);
    EXPECT_EQ(Source(1)[1000], 0x8000); // emptied up to the record length
    EXPECT_EQ(Source(5)[999], 42);
    EXPECT_TRUE(Fake->bReferenceShown[1]);
    EXPECT_FALSE(Fake->bReferenceShown[2]);
    EXPECT_TRUE(Fake->bReferencesFromFile);
    EXPECT_EQ(Fake->ScopeAcquisition.lRecordLength, 1000);
    EXPECT_EQ(Fake->ReferenceSettingsFileName, Path("m.ref"));
    EXPECT_EQ(Fake->MeasurementSetting->lRecordLength(), 1000);
    EXPECT_TRUE(Dialogs.Boxes.empty());

    const TLanguageTexts& t = *Fake->Texts;
    // The lines can still be read after the window has been hidden. The path follows the heading,
    // the record length and the moment come from the opened file, and the comments end the list.
    EXPECT_EQ(MemoLines(),
              (std::vector<std::string>{
                  t.AppText<8503>() + "  " + Path("m.dat"), t.AppText<41413>(), t.AppText<41479>(),
                  t.AppText<8614>() + "1000" + t.AppText<7013>(), "",
                  MomentText(t.AppText<4688>(), Fake->asApplicationSetting->wDateTimeFormatIndex(),
                             live.MeasureMoment()),
                  "", "first", "third", ""}));
    EXPECT_FALSE(TextInfoDlg->Visible());
    EXPECT_TRUE(TextInfoDlg->OKBtn->Visible());
    // Opening asks the value windows before the voltmeter and the generator, the reverse of
    // saving. The caption and the reference displays follow once the settings and memos are
    // loaded, and the redraw comes last so that it shows the finished state.
    EXPECT_EQ(Windows.Calls,
              (std::vector<std::string>{
                  "Values1.Read(.geg)", "Values3.Read(.geg)", "Values4.Read(.geg)",
                  "Voltmeter.Load(.geg)", "Generator.Load(.geg)", "Memos.Load ScopeMemo (.geg)",
                  "Memos.Load SpectrumMemo (.geg)", "Memos.Load TransientMemo (.geg)",
                  "UpdateCaption(1," + Path("m.dat") + ")", "ReferenceButtons(1,1000)",
                  "ReferencePresent(1000)", "Redraw"}));
}

TEST_F(Measurement, SelectionIsReducedToTheInstrument) {
    struct Case {
        int channels;
        TMeasureMode mode;
        TReferenceMode refs;
        TMeasureMode wantMode;
        TReferenceMode wantRefs;
    };
    // Channels and references the instrument lacks are dropped: on two channels mCh23 becomes mCh2
    // and rmRef1234 becomes rmRef12. If no channel is left, channel 1 is taken, as for mCh34,
    // while references may end at none. mNone and mXY stay as they are on two channels, and four
    // channels keep the whole selection.
    const Case cases[] = {
        {2, mCh34, rmNone, mCh1, rmNone},      {2, mCh23, rmRef1234, mCh2, rmRef12},
        {1, mCh12, rmRef134, mCh1, rmRef1},    {1, mCh2, rmRef2, mCh1, rmNone},
        {2, mXY, rmRef3, mXY, rmNone},         {2, mNone, rmRef2, mNone, rmRef2},
        {4, mCh34, rmRef134, mCh34, rmRef134},
    };
    for (const Case& c : cases) {
        // ReduceSelection writes its results into its arguments, so it is given copies and the
        // constant case stays available for the messages.
        TMeasureMode m = c.mode;
        TReferenceMode r = c.refs;
        ReduceSelection(c.channels, m, r);
        EXPECT_EQ(m, c.wantMode) << c.channels << " " << int(c.mode);
        EXPECT_EQ(r, c.wantRefs) << c.channels << " " << int(c.refs);
    }
    // An open on two channels of a file measured on channels 3 and 4.
    FourChannels();
    Fake->MeasurementSetting->SetmMeasureMode(mCh34);
    SaveTrio("m.dat", 4, 100);
    // The instrument loses two channels after the save. The file's mCh34 then has no channel left
    // and falls back to channel 1; the mCh12 passed to the open plays no part.
    Driver->nChannels = 2;
    OpenMeasurement(dtScope, Path("m.dat"), mCh12, rmNone);
    EXPECT_EQ(Fake->Setting->mMeasureMode(), mCh1);
}

TEST_F(Measurement, ARecordLengthAboveTheLimitOpensWithTheDefaultAndIsNamed) {
    SaveTrio("m.dat", 1000, 100);
    std::string text = Bytes("m.geg");
    const size_t at = text.find("RecordLength=1000");
    ASSERT_NE(at, std::string::npos);
    // The 17 characters replaced are the whole of "RecordLength=1000", so the new text stands as
    // an entry of its own with nothing left of the old number.
    text.replace(at, 17, "RecordLength=100000");
    Put("m.geg", text);
    OpenMeasurement(dtScope, Path("m.dat"), mCh1, rmNone);
    // The refused length is replaced by 512 and the open goes on. The data file still holds 1000
    // samples, of which the first 512 are taken, the last being 100 + 511 = 611.
    EXPECT_EQ(Fake->Setting->lRecordLength(), 512);
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_NE(Dialogs.Boxes[0].Text.find("Horizontal/RecordLength"), std::string::npos);
    EXPECT_EQ(Source(1)[511], 100 + 511);

    // Within the file's limit but above the instrument's: cut to it, the
    // horizontal offset brought into the record.
    Fake->MeasurementSetting->SetlHorOffset(900);
    SaveTrio("n.dat", 1000, 100);
    // The limit is lowered after the save, so the file really holds 1000 samples. The open keeps
    // 600 of them: index 599 holds 699 and index 600 the empty value. The offset of 900 lay inside
    // the old record but would lie beyond the new one, so it must end between 0 and 599.
    Driver->lMaxRecordLength = 600;
    OpenMeasurement(dtScope, Path("n.dat"), mCh1, rmNone);
    EXPECT_EQ(Fake->Setting->lRecordLength(), 600);
    EXPECT_LE(Fake->Setting->lHorOffset(), 599);
    EXPECT_GE(Fake->Setting->lHorOffset(), 0);
    EXPECT_EQ(Source(1)[599], 100 + 599);
    EXPECT_EQ(Source(1)[600], 0x8000);
}

TEST_F(Measurement, CurrentSignalsReadOnlyTheSelectedChannel) {
    FourChannels();
    Fake->MeasurementSetting->SetmMeasureMode(mCh1234);
    // Channels 2 to 4 get values of their own in the file, since SaveTrio fills channel 1 alone.
    // If one of them were read by mistake, 50 to 53 would appear in place of the sevens set below.
    for (int s = 2; s <= 4; ++s)
        Fill(s, {50, 51, 52, 53});
    SaveTrio("m.dat", 4, 100);
    for (int s = 1; s <= 4; ++s)
        Fill(s, {7, 7, 7, 7});
    // With this option the selection passed to the open decides, not the one in the file: mCh1
    // stays although the file was saved with mCh1234, and the channels not selected keep their
    // live samples.
    Fake->asApplicationSetting->SetbReadCurrentSignals(true);
    OpenMeasurement(dtScope, Path("m.dat"), mCh1, rmNone);
    EXPECT_EQ(Fake->Setting->mMeasureMode(), mCh1);
    EXPECT_EQ(Words(1, 4), (std::vector<uint16_t>{100, 101, 102, 103}));
    for (int s = 2; s <= 4; ++s)
        EXPECT_EQ(Words(s, 4), (std::vector<uint16_t>{7, 7, 7, 7})) << s;
}

TEST_F(Measurement, AnUnusableDataFileChangesNothing) {
    struct Case {
        TFileType layout;
        std::string what;
    };
    for (const Case& c : {Case{ftBinary, "binary"}, Case{ftASCII, "text"}}) {
        Fake->asApplicationSetting->SetftDataFileType(c.layout);
        SaveTrio("m.dat", 8, 100);
        std::string data = Bytes("m.dat");
        // The binary file loses its last 20 bytes. In the text file five characters of an expected
        // word are overwritten by the five of "Other", so its size stays the same and the wording
        // alone makes it unusable.
        if (c.layout == ftBinary)
            data.resize(data.size() - 20); // shorter than its settings say
        else
            data.replace(data.find(Fake->Texts->AppText<6442>()), 5, "Other");
        Put("m.dat", data);

        // Length, timeout, mode and samples are all set to values that differ from the file's, for
        // instance 20 samples against 8. The open therefore has to find the data unusable before
        // it takes over any setting.
        Record(20);
        Fake->Setting->SetrTrigTimeOut(0.75);
        Fake->Setting->SetamAcquisitionMode(amOneShot);
        Fill(1, std::vector<uint16_t>(20, 7));
        OpenMeasurement(dtScope, Path("m.dat"), mCh1, rmNone);
        ASSERT_EQ(Dialogs.Boxes.size(), 1u) << c.what;
        // A file that is there but holds no usable measurement: not told as
        // missing, and in plain words.
        EXPECT_EQ(Dialogs.Boxes[0].Text,
                  "The file " + Path("m.dat") + " could not be read: the data are unusable.");
        EXPECT_EQ(Fake->Setting->lRecordLength(), 20);
        EXPECT_EQ(Fake->Setting->rTrigTimeOut(), 0.75);
        // Unlike with missing measured settings, the mode is not switched to continuous here.
        EXPECT_EQ(Fake->Setting->amAcquisitionMode(), amOneShot);
        EXPECT_EQ(Words(1, 20), std::vector<uint16_t>(20, 7));
        EXPECT_TRUE(Windows.Calls.empty()) << c.what; // no memos, no windows
        EXPECT_FALSE(TextInfoDlg->Visible());
    }
}

// ------------------------------------------------------------ names

// Typed names saved as a measurement and as settings: every name gives files
// of its own (a dot inside a name is part of it, a data extension typed in
// any capitals is kept), a second save is asked for, naming the files it
// would replace, and every file reopens its own measurement.
TEST_F(Measurement, EveryTypedNameGivesFilesOfItsOwn) {
    struct Case {
        std::string typed, data, measured, reference, settings;
    };
    // For a name without the data extension the whole name is the base, dots included: "Run 2.5
    // kHz" gives "Run 2.5 kHz.geg". Cutting at the last dot would give "Run 2.geg" for the 2.5 and
    // the 2.7 kHz run alike, and the second would replace the first.
    auto named = [](const std::string& base) {
        return Case{base, base + ".dat", base + ".geg", base + ".ref", base + ".set"};
    };
    // "X.DAT" keeps its capitals for the data file, while its other members get extensions in
    // small letters. As "x.dat" is saved beside it, the directory must be on a file system that
    // tells capitals from small letters.
    const Case cases[] = {named("Run 2.5 kHz"),
                          named("Run 2.7 kHz"),
                          named("a.b.c"),
                          named("Probe 1.5V"),
                          {"x.dat", "x.dat", "x.geg", "x.ref", "x.set"},
                          {"X.DAT", "X.DAT", "X.geg", "X.ref", "X.set"}};
    const TFileExtensions ext = ProgramFileExtensions();
    std::vector<std::string> all;
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.typed);
        const TTrioNames names = SavedTrioNames(Path(c.typed), ext);
        EXPECT_EQ(names.Data, Path(c.data));
        EXPECT_EQ(names.Measured, Path(c.measured));
        EXPECT_EQ(names.Reference, Path(c.reference));
        EXPECT_EQ(SavedSettingsName(Path(c.typed), ext), Path(c.settings));
        // Nothing of the name is there yet: no question.
        EXPECT_TRUE(ConfirmReplacing({names.Data, names.Measured, names.Reference}));
        EXPECT_TRUE(Dialogs.Boxes.empty());

        // The values depend on k, so each file can be recognised: the second case has 0.25 in its
        // measurement, samples from 200 and 1.0 in its settings file. Multiples of 0.125 and 0.5
        // are exact in binary, so they can be compared for equality.
        Fake->MeasurementSetting->SetrTrigTimeOut(0.125L * Extended(k + 1));
        SaveTrio(c.typed, 4, uint16_t(100 * (k + 1)));
        // The live timeout is set apart from the measured one, which shows that the .set file
        // takes the live settings and the .geg file the measured ones.
        Fake->Setting->SetrTrigTimeOut(0.5L * Extended(k + 1));
        SaveSettingsFile(Path(c.typed));
        all.insert(all.end(), {c.data, c.measured, c.reference, c.settings});
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(Listing(), all);

    // The files are opened in a second loop, after all of them have been saved. Checked straight
    // after its own save, a file that a later name overwrites would go unnoticed.
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.typed);
        // Saved again: the question names every file it would replace; No
        // keeps them, Yes lets the save go on.
        const TTrioNames names = SavedTrioNames(Path(c.typed), ext);
        Dialogs.Clear();
        // The answers are used in order: No for the question about the trio, Yes for the one about
        // the settings file.
        Dialogs.Answers = {IDNO, IDYES};
        EXPECT_FALSE(ConfirmReplacing({names.Data, names.Measured, names.Reference}));
        EXPECT_TRUE(ConfirmReplacing({SavedSettingsName(Path(c.typed), ext)}));
        EXPECT_EQ(BoxTexts(),
                  (std::vector<std::string>{
                      "These files already exist:\n" + Path(c.data) + "\n" + Path(c.measured) +
                          "\n" + Path(c.reference) + "\nDo you want to replace them?",
                      Path(c.settings) + " already exists.\nDo you want to replace it?"}));

        // Each file opens its own measurement.
        Fill(1, {7, 7, 7, 7});
        OpenMeasurement(dtScope, Path(c.data), mCh1, rmNone);
        const auto first = uint16_t(100 * (k + 1));
        EXPECT_EQ(Words(1, 4), (std::vector<uint16_t>{first, uint16_t(first + 1),
                                                      uint16_t(first + 2), uint16_t(first + 3)}));
        EXPECT_EQ(Fake->Setting->rTrigTimeOut(), 0.125L * Extended(k + 1));
        TSettings read;
        std::vector<std::string> faulty;
        read.ReadSettingsFile(Path(c.settings), mCh12, faulty);
        EXPECT_EQ(read.rTrigTimeOut(), 0.5L * Extended(k + 1));
    }
    // Neither the questions nor the opens may have added or removed a file.
    EXPECT_EQ(Listing(), all);
}

// A measurement saved before names kept their dots ("Run 2.5 kHz" with
// "Run 2.geg" and "Run 2.ref" beside it) opens as it did.
TEST_F(Measurement, AMeasurementSavedTheFormerWayStillOpens) {
    Fake->MeasurementSetting->SetrTrigTimeOut(0.25);
    SaveTrio("old.dat", 4, 300);
    // The former names are made by renaming a trio saved today. Everything from the last dot on
    // was taken for an extension, so ".5 kHz" was cut off before .geg and .ref were added.
    std::filesystem::rename(Path("old.dat"), Path("Run 2.5 kHz"));
    std::filesystem::rename(Path("old.geg"), Path("Run 2.geg"));
    std::filesystem::rename(Path("old.ref"), Path("Run 2.ref"));
    Fill(1, {7, 7, 7, 7});
    // By the present rule the settings would be "Run 2.5 kHz.geg", which does not exist, so the
    // open has to find "Run 2.geg" instead. The timeout of 0.25 checked below shows that it was
    // read.
    OpenMeasurement(dtScope, Path("Run 2.5 kHz"), mCh1, rmNone);
    EXPECT_TRUE(Dialogs.Boxes.empty());
    EXPECT_EQ(Words(1, 4), (std::vector<uint16_t>{300, 301, 302, 303}));
    EXPECT_EQ(Fake->Setting->rTrigTimeOut(), 0.25);
}

// ------------------------------------------------------------ references

// A measurement whose reference settings file is missing opens: references
// off, the reference traces and their settings as they were, one note in
// the window's status line and no message.
TEST_F(Measurement, AMeasurementWithoutItsReferenceFileOpensWithReferencesOff) {
    Fake->MeasurementSetting->SetmMeasureMode(mCh1);
    Fake->MeasurementSetting->SetrmReferenceMode(rmRef1);
    Fill(5, {1, 2, 3, 4});
    SaveTrio("m.dat", 4, 100);
    std::filesystem::remove(Path("m.ref"));

    // Live samples, sensitivity, file name and flag all get values the file does not have, and
    // reference 1 is switched on. The data file still holds 1 to 4 for that reference, but without
    // the settings to draw them with they must not replace the nines.
    Fill(1, {7, 7, 7, 7});
    Fill(5, {9, 9, 9, 9});
    Fake->ReferenceSetting->SetSensitivity(1, 5);
    Fake->ReferenceSettingsFileName = "earlier.ref";
    Fake->bReferencesFromFile = false;
    Fake->Setting->SetrmReferenceMode(rmRef1);
    OpenMeasurement(dtScope, Path("m.dat"), mCh1, rmRef1);
    EXPECT_TRUE(Dialogs.Boxes.empty());
    EXPECT_EQ(Words(1, 4), (std::vector<uint16_t>{100, 101, 102, 103}));
    EXPECT_EQ(Fake->Setting->amAcquisitionMode(), amHold);
    EXPECT_EQ(Fake->Setting->rmReferenceMode(), rmNone);
    EXPECT_FALSE(Fake->bReferenceShown[1]);
    EXPECT_EQ(Words(5, 4), (std::vector<uint16_t>{9, 9, 9, 9}));
    EXPECT_EQ(Fake->ReferenceSetting->GetSensitivity(1), 5);
    EXPECT_EQ(Fake->ReferenceSettingsFileName, "earlier.ref");
    EXPECT_FALSE(Fake->bReferencesFromFile);
    // The rest of the measurement opens normally, so the missing file is told by a note to the
    // window rather than by a box to be answered.
    EXPECT_EQ(Windows.CallsOf("StatusNote"),
              std::vector<std::string>{"StatusNote(1,Opened without references: the reference "
                                       "settings file " +
                                       Path("m.ref") + " was not found.)"});
}

// The reference traces and the settings they are drawn with go together:
// opening a file without references changes neither, and a reference column
// saved afterwards is the trace on the screen (the references of the file
// that brought them), whichever signals an open reads.
TEST_F(Measurement, ReferenceColumnsAreTheTracesShown) {
    Fake->asApplicationSetting->SetftDataFileType(ftASCII);
    TSettings& refs = *Fake->ReferenceSetting;
    // A measurement with Ref1 on 2 V and Ref2 on 0.4 V, and one without
    // references, saved while other reference settings stood.
    refs.SetSensitivity(1, 2);
    refs.SetSensitivity(2, 0.4L);
    Fill(5, {40000, 30000, 20000, 10000});
    Fill(6, {1000, 2000, 3000, 4000});
    Fake->MeasurementSetting->SetmMeasureMode(mCh1);
    Fake->MeasurementSetting->SetrmReferenceMode(rmRef12);
    SaveTrio("with.dat", 4, 100);
    const auto withRows = CsvSampleRows(Bytes("with.dat"));
    // These sensitivities go into without.ref. Opening that measurement later must not bring them
    // in, since its references are off and the traces on the screen belong to with.dat.
    refs.SetSensitivity(1, 20);
    refs.SetSensitivity(2, 20);
    Fake->MeasurementSetting->SetrmReferenceMode(rmNone);
    SaveTrio("without.dat", 4, 200);

    for (const bool current : {false, true}) {
        SCOPED_TRACE(current ? "current signals" : "the file's signals");
        Fake->asApplicationSetting->SetbReadCurrentSignals(current);
        // Each round starts with a wrong sensitivity and zeroed samples, so the first open must
        // bring back both from with.dat, also in the second round.
        refs.SetSensitivity(1, 5);
        Fill(5, {0, 0, 0, 0});
        Fake->Setting->SetrmReferenceMode(rmRef12);
        OpenMeasurement(dtScope, Path("with.dat"), mCh1, rmRef12);
        ASSERT_EQ(refs.GetSensitivity(1), 2);
        ASSERT_EQ(Words(5, 4), (std::vector<uint16_t>{40000, 30000, 20000, 10000}));
        OpenMeasurement(dtScope, Path("without.dat"), mCh1, Fake->Setting->rmReferenceMode());
        // With the current signals read, the selection passed in stays, so the references remain
        // shown; otherwise the file's own selection switches them off. Traces and sensitivities
        // must be the same in both cases.
        EXPECT_EQ(Fake->Setting->rmReferenceMode(), current ? rmRef12 : rmNone);
        EXPECT_EQ(refs.GetSensitivity(1), 2);
        EXPECT_EQ(refs.GetSensitivity(2), 0.4L);
        EXPECT_EQ(Words(5, 4), (std::vector<uint16_t>{40000, 30000, 20000, 10000}));
        EXPECT_EQ(Words(6, 4), (std::vector<uint16_t>{1000, 2000, 3000, 4000}));

        // The references shown (as their buttons show them) and saved.
        Fake->Setting->SetrmReferenceMode(rmRef12);
        // A save takes its selection from MeasurementSetting, so the references switched on in the
        // live settings have to be copied there first, or the new file would lack their columns.
        Fake->Setting->CopyViewTo(*Fake->MeasurementSetting);
        ASSERT_TRUE(SaveMeasurement(dtScope, Path("again.dat")));
        const auto rows = CsvSampleRows(Bytes("again.dat"));
        ASSERT_EQ(rows.size(), 4u);
        for (size_t i = 0; i < rows.size(); ++i)
            for (int n = 1; n <= 2; ++n) {
                // Counted from zero, reference 1 is column 6 and reference 2 column 7 of a row.
                const size_t column = size_t(n) + 5;
                EXPECT_EQ(rows[i][column], withRows[i][column]) << "Ref" << n << " row " << i;
                std::string shown;
                // The saved text is checked twice: against the row of the first file, and against
                // the volts worked out from the live samples with the live sensitivity. The second
                // check fails if trace and settings no longer belong together.
                AppendFixed(shown, WordToVolts(Source(4 + n)[i], ScaleOf(refs, n)), 6);
                EXPECT_EQ(rows[i][column], shown) << "Ref" << n << " row " << i;
            }
    }
}
