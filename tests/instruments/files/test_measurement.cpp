// Saving and opening the trio of a measurement, and the plain settings file:
// order of the writers, read-only members, room, failures that keep an older
// trio, missing settings files, unusable data files and the selection.
#include "dialogs/textdlg.h"
#include "file_windows_fixture.h"
#include "fileio_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace kardeno;
using namespace kardeno::test;

namespace {

class Measurement : public MeasurementFileFixture {
protected:
    void TearDown() override {
        SetFreeSpaceQuery({});
        MeasurementFileFixture::TearDown();
    }
    // The files of the temporary directory, sorted.
    std::vector<std::string> Listing() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(TempDir))
            names.push_back(e.path().filename().string());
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
        Record(n);
        for (int32_t i = 0; i < n; ++i)
            Source(1)[i] = static_cast<uint16_t>(first + i);
        ASSERT_TRUE(SaveMeasurement(dtScope, Path(name)));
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
    const Case cases[] = {{{"m.dat"}, "m.dat"},
                          {{"m.ref"}, "m.ref"},
                          {{"m.geg"}, "m.geg"},
                          {{"m.geg", "m.ref"}, "m.ref"},
                          {{"m.dat", "m.ref"}, "m.dat"}};
    Record(4);
    for (const Case& c : cases) {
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
        EXPECT_TRUE(Windows.Calls.empty());
        EXPECT_EQ(Listing(), c.readOnly);
        for (const std::string& f : c.readOnly) {
            EXPECT_EQ(Bytes(f), "old");
            ::chmod(Path(f).c_str(), 0644);
        }
    }
}

TEST_F(Measurement, SettingsFileTakesTheSettingsExtensionAndNoMemos) {
    Put("m.geg", "measured");
    Fake->Setting->SetrTrigTimeOut(0.25);
    SaveSettingsFile(Path("m.dat"));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"m.geg", "m.set"}));
    EXPECT_EQ(Bytes("m.geg"), "measured");
    EXPECT_EQ(Windows.Calls,
              (std::vector<std::string>{"Voltmeter.Save(.set)", "Values1.Write(.set)",
                                        "Values3.Write(.set)", "Values4.Write(.set)",
                                        "Generator.Save(.set)"}));
    TSettings read;
    std::vector<std::string> faulty;
    read.ReadSettingsFile(Path("m.set"), mCh12, faulty);
    EXPECT_EQ(read.rTrigTimeOut(), 0.25);

    ::chmod(Path("m.set").c_str(), 0444);
    Windows.Calls.clear();
    SaveSettingsFile(Path("m.dat"));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The file " + Path("m.set") +
                                                   " could not be written: the file is "
                                                   "read-only."});
    EXPECT_TRUE(Windows.Calls.empty());
    ::chmod(Path("m.set").c_str(), 0644);
}

TEST_F(Measurement, RoomIsTheDataFileAndElevenThousandBytes) {
    EXPECT_EQ(RoomNeeded(ftBinary, 1000, 0), 27012);
    EXPECT_EQ(RoomNeeded(ftASCII, 1000, 500), 500 + 120000 + 11000);
    EXPECT_EQ(RoomNeeded(ftBinary, 0, 0), 11012);

    Record(1000);
    std::string asked;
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
    EXPECT_EQ(asked, TempDir + "/");

    free = 27012;
    Dialogs.Clear();
    EXPECT_TRUE(SaveMeasurement(dtScope, Path("m.dat")));
    EXPECT_TRUE(Dialogs.Boxes.empty());
}

TEST_F(Measurement, AFailedWriterLeavesTheOlderTrioAndNoTemporary) {
    SaveTrio("m.dat", 4, 100);
    const std::string oldData = Bytes("m.dat"), oldMeasured = Bytes("m.geg"),
                      oldReference = Bytes("m.ref");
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
        const std::string blocker = TemporaryNameOf(Path("m.ref"));
        if (c.blockReference) std::filesystem::create_directory(blocker);
        Dialogs.Clear();
        EXPECT_FALSE(SaveMeasurement(dtScope, Path("m.dat"))) << c.message;
        ASSERT_EQ(Dialogs.Boxes.size(), 1u) << c.message;
        EXPECT_NE(Dialogs.Boxes[0].Text.find(c.message), std::string::npos)
            << Dialogs.Boxes[0].Text;
        if (c.blockReference) std::filesystem::remove(blocker);
        EXPECT_EQ(Bytes("m.dat"), oldData);
        EXPECT_EQ(Bytes("m.geg"), oldMeasured);
        EXPECT_EQ(Bytes("m.ref"), oldReference);
        EXPECT_EQ(Listing(), (std::vector<std::string>{"m.dat", "m.geg", "m.ref"}));
        EXPECT_TRUE(Windows.CallsOf("UpdateCaption").empty());
    }
}

TEST_F(Measurement, ASecondFileOperationIsRefusedWithABeep) {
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
    const Case cases[] = {
        {{"m.geg"}, "m.geg"}, {{"m.geg", "m.ref"}, "m.geg"}, {{"m.ref"}, "m.ref"}};
    for (const Case& c : cases) {
        SaveTrio("m.dat", 4, 100);
        for (const std::string& f : c.removed)
            std::filesystem::remove(Path(f));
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
    m.sScopeComment()[1] = "first";
    m.sScopeComment()[3] = "third";
    m.SetmMeasureMode(mCh1);
    m.SetrmReferenceMode(rmRef1);
    Fill(5, std::vector<uint16_t>(1000, 42));
    SaveTrio("m.dat", 1000, 100);

    Record(20);
    Fill(1, std::vector<uint16_t>(1000, 1));
    Fake->Setting->SetmMeasureMode(mCh12);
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
    EXPECT_EQ(MemoLines(),
              (std::vector<std::string>{
                  t.AppText<8503>() + "  " + Path("m.dat"), t.AppText<41413>(), t.AppText<41479>(),
                  t.AppText<8614>() + "1000" + t.AppText<7013>(), "",
                  MomentText(t.AppText<4688>(), Fake->asApplicationSetting->wDateTimeFormatIndex(),
                             live.MeasureMoment()),
                  "", "first", "third", ""}));
    EXPECT_FALSE(TextInfoDlg->Visible());
    EXPECT_TRUE(TextInfoDlg->OKBtn->Visible());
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
    const Case cases[] = {
        {2, mCh34, rmNone, mCh1, rmNone},      {2, mCh23, rmRef1234, mCh2, rmRef12},
        {1, mCh12, rmRef134, mCh1, rmRef1},    {1, mCh2, rmRef2, mCh1, rmNone},
        {2, mXY, rmRef3, mXY, rmNone},         {2, mNone, rmRef2, mNone, rmRef2},
        {4, mCh34, rmRef134, mCh34, rmRef134},
    };
    for (const Case& c : cases) {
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
    Driver->nChannels = 2;
    OpenMeasurement(dtScope, Path("m.dat"), mCh12, rmNone);
    EXPECT_EQ(Fake->Setting->mMeasureMode(), mCh1);
}

TEST_F(Measurement, ARecordLengthAboveTheLimitOpensWithTheDefaultAndIsNamed) {
    SaveTrio("m.dat", 1000, 100);
    std::string text = Bytes("m.geg");
    const size_t at = text.find("RecordLength=1000");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 17, "RecordLength=100000");
    Put("m.geg", text);
    OpenMeasurement(dtScope, Path("m.dat"), mCh1, rmNone);
    EXPECT_EQ(Fake->Setting->lRecordLength(), 512);
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_NE(Dialogs.Boxes[0].Text.find("Horizontal/RecordLength"), std::string::npos);
    EXPECT_EQ(Source(1)[511], 100 + 511);

    // Within the file's limit but above the instrument's: cut to it, the
    // horizontal offset brought into the record.
    Fake->MeasurementSetting->SetlHorOffset(900);
    SaveTrio("n.dat", 1000, 100);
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
    for (int s = 2; s <= 4; ++s)
        Fill(s, {50, 51, 52, 53});
    SaveTrio("m.dat", 4, 100);
    for (int s = 1; s <= 4; ++s)
        Fill(s, {7, 7, 7, 7});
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
        if (c.layout == ftBinary)
            data.resize(data.size() - 20); // shorter than its settings say
        else
            data.replace(data.find(Fake->Texts->AppText<6442>()), 5, "Other");
        Put("m.dat", data);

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
        EXPECT_EQ(Fake->Setting->amAcquisitionMode(), amOneShot);
        EXPECT_EQ(Words(1, 20), std::vector<uint16_t>(20, 7));
        EXPECT_TRUE(Windows.Calls.empty()) << c.what; // no memos, no windows
        EXPECT_FALSE(TextInfoDlg->Visible());
    }
}
