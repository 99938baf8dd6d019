// Shared by the tests of the measurement files: the fake launcher with real
// settings and English texts, a driver with hand-filled buffers (channels 3
// and 4 get buffers of their own for four-channel cases) and file helpers.
#pragma once

#include "core/fake_services.h"
#include "dialogs/textdlg.h"
#include "driver/adkx520.h"
#include "instruments/files/fileio.h"
#include "instruments/scope/scope_dialog_fixture.h"
#include "platform/portaccess.h"
#include "platform/sysutils.h"

#include <memory>
#include <string>
#include <vector>

namespace kardeno::test {

class FileIoFixture : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        PortAccess().SetBackend(std::make_unique<TRecordingPortBackend>());
        Driver = std::make_unique<TKX520>();
        Fake = std::make_unique<TFakeLauncherServices>();
        Fake->Hardware = Driver.get();
        Fake->Texts = std::make_unique<TLanguageTexts>("/nonexistent");
        PutEnglishTexts(*Fake->Texts);
        for (TSettings* s : {Fake->Setting, Fake->MeasurementSetting, Fake->ReferenceSetting})
            for (int ch = 1; ch <= 4; ++ch) {
                s->SetSensitivity(ch, 1);
                s->SetUnitsGain(ch, 1);
                s->SetUnitsOffset(ch, 0);
            }
        for (auto& b : Extra)
            b.assign(kChannelBufferWords, 0);
        // The shown measurement holds every channel and reference the
        // instrument has, unless a test says otherwise.
        Fake->MeasurementSetting->SetmMeasureMode(mCh1234);
        Fake->MeasurementSetting->SetrmReferenceMode(rmRef1234);
    }
    void TearDown() override {
        Fake.reset();
        Driver.reset();
        CoreFixture::TearDown();
    }
    // A four-channel instrument with buffers for channels 3 and 4.
    void FourChannels() {
        Driver->nChannels = 4;
        Driver->ChannelData[3] = Extra[0].data();
        Driver->ChannelData[4] = Extra[1].data();
    }
    // Record of n samples with pre samples in both the live and the measured
    // settings.
    void Record(int32_t n, int32_t pre = 0) {
        for (TSettings* s : {Fake->Setting, Fake->MeasurementSetting}) {
            s->SetlRecordLength(n);
            s->SetlPostSamples(n - pre);
        }
    }
    // Source 1..8 as a buffer.
    uint16_t* Source(int s) {
        if (s <= 4) return Driver->ChannelData[s];
        TSampleBuffer* refs[] = {&Fake->Ref1, &Fake->Ref2, &Fake->Ref3, &Fake->Ref4};
        return refs[s - 5]->data();
    }
    void Fill(int s, std::vector<uint16_t> words) {
        for (size_t i = 0; i < words.size(); ++i)
            Source(s)[i] = words[i];
    }
    std::vector<uint16_t> Words(int s, size_t n) {
        return std::vector<uint16_t>(Source(s), Source(s) + n);
    }
    std::string Path(const std::string& name) { return TempDir + "/" + name; }
    void Put(const std::string& name, std::string_view bytes) {
        WriteFileAtomic(Path(name), bytes);
    }

    std::unique_ptr<TKX520> Driver;
    std::unique_ptr<TFakeLauncherServices> Fake;
    std::vector<uint16_t> Extra[2];
};

// Saving and opening measurements through the program's own commands: data
// files binary, and the information box that reports on them made.
class MeasurementFileFixture : public FileIoFixture {
protected:
    void SetUp() override {
        FileIoFixture::SetUp();
        Fake->asApplicationSetting->SetftDataFileType(ftBinary);
        TextInfoDlg = Create<TTextInfoDlg>(nullptr);
    }
    void TearDown() override {
        delete TextInfoDlg;
        TextInfoDlg = nullptr;
        FileIoFixture::TearDown();
    }
};

} // namespace kardeno::test
