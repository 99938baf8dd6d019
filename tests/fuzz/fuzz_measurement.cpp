// Opens arbitrary bytes as a stored measurement (the measurement and the
// reference settings file, then the data file): what opens lies within the
// instrument's limits; a file that cannot be used changes nothing and is told
// in one message, the acquisition mode handed back; a file that brings no
// references leaves the reference traces and their settings as they were;
// what opened tells at most one message, saves again and reopens with the
// same record, its leading samples that held no sample included, and opens
// once more without its reference settings file: references off, traces and
// their settings untouched.

// Before Qt's headers, whose "slots" macro the language tables would meet.
#include "measurement_support.h"

#include "fuzz_support.h"
#include "platform/inifiles.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

using namespace kardeno;
using namespace kardeno::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TRecordingDialogService& dialogs = EnsureApp();
    TMeasurementWorld& w = World();
    TLauncherServices& s = *w.Services;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t cut = bytes.find(kDataSeparator);
    const std::string_view settings = bytes.substr(0, cut);
    const std::string_view record = cut == std::string_view::npos
                                        ? std::string_view()
                                        : bytes.substr(cut + kDataSeparator.size());
    const std::string& dir = TempDir();
    auto put = [&](const std::string& file, std::string_view text) {
        std::ofstream out(dir + "/" + file, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        return dir + "/" + file;
    };
    put("m.geg", settings);
    put("m.ref", settings);
    const std::string name = put("m.dat", record);

    // The reference traces and their settings as they stand.
    auto references = [&] {
        TMemIniFile ini("", TMemIniFile::StartEmpty);
        s.ReferenceSetting->WriteSettingsFile(ini);
        std::string all = ini.ToBytes();
        for (const TSampleBuffer* ref : {&s.Ref1, &s.Ref2})
            all += "|" + std::string(reinterpret_cast<const char*>(ref->data()), ref->size() * 2);
        return all;
    };
    s.Setting->SetlRecordLength(512);
    s.Setting->SetrTrigTimeOut(0.125);
    s.sShownDataFileName.clear();
    s.bRecordFromFile = false;
    s.Setting->SetamAcquisitionMode(amContinuous);
    dialogs.Clear();
    std::string before = references();
    OpenMeasurement(dtScope, name, mCh12, rmRef12);
    const int32_t length = s.Setting->lRecordLength();
    Check(dialogs.Boxes.size() <= 1, "an open told more than one message");
    if (s.Setting->rmReferenceMode() == rmNone)
        Check(references() == before, "a file without references changed the references");
    if (s.sShownDataFileName != name) {
        // Nothing of the measurement was taken.
        Check(length == 512 && s.Setting->rTrigTimeOut() == 0.125,
              "a failed open changed the settings");
        Check(dialogs.Boxes.size() == 1, "a failed open told no message");
        Check(s.Setting->amAcquisitionMode() == amContinuous,
              "a failed open kept the acquisition held");
        return 0;
    }
    Check(length >= 1 && length <= w.Driver->lMaxRecordLength,
          "record length outside the instrument");
    Check(s.Setting->lHorOffset() >= 0 && s.Setting->lHorOffset() < length,
          "offset outside the record");
    if (s.Setting->dtActiveDevice() == dtVolt) return 0; // a text log: not written back as one
    const bool ch1 = ChannelWanted(s.Setting->mMeasureMode(), 1);
    std::vector<uint16_t> words(w.Driver->ChannelData[1], w.Driver->ChannelData[1] + length);
    const int32_t unfilled = w.Driver->lUnfilledSamples;
    Check(unfilled >= 0 && unfilled <= length, "unfilled samples outside the record");
    const std::string again = dir + "/n.dat";
    s.asApplicationSetting->SetftDataFileType(ftBinary);
    Check(SaveMeasurement(dtScope, again), "an opened measurement could not be saved");
    std::fill_n(w.Driver->ChannelData[1], length, uint16_t(0));
    OpenMeasurement(dtScope, again, mCh12, rmRef12);
    Check(s.sShownDataFileName == again && s.Setting->lRecordLength() == length,
          "a saved measurement did not reopen");
    Check(w.Driver->lUnfilledSamples == unfilled, "the unfilled samples changed on their way");
    if (ch1 && ChannelWanted(s.Setting->mMeasureMode(), 1))
        Check(std::equal(words.begin(), words.end(), w.Driver->ChannelData[1]),
              "channel 1 changed on its way through a file");

    // Without its reference settings file it opens, references off.
    std::remove((dir + "/n.ref").c_str());
    s.sShownDataFileName.clear();
    before = references();
    OpenMeasurement(dtScope, again, mCh12, rmRef12);
    Check(s.sShownDataFileName == again && s.Setting->lRecordLength() == length,
          "a measurement without its reference settings file did not open");
    Check(s.Setting->rmReferenceMode() == rmNone, "references shown without their settings");
    Check(references() == before, "an open without references changed the references");
    return 0;
}
