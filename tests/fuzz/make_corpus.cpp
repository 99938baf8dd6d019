// Writes the seed corpora of the fuzz targets with the program's own
// writers and the simulated instrument:
//
//     fuzz_make_corpus <tests/fuzz/corpus>
//
// Each target's folder gets a few valid inputs; run it again after a writer
// changes and commit what it wrote.
#include "core/appset.h"
#include "core/settings.h"
#include "driver/adkx520.h"
#include "driver/routines.h"
#include "driver/usbaccess.h"
#include "platform/inifiles.h"
#include "platform/instance.h"
#include "platform/portaccess.h"
#include "platform/sound.h"
#include "platform/sysutils.h"
#include "sim/instrument.h"
#include "sim/usbadapter.h"

#include "../driver/hexrecord.h"
#include "fuzz_usbdriver.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace kardeno;
namespace fs = std::filesystem;
using kardeno::test::CountingBytes;
using kardeno::test::HexRecord;

namespace {

// Set once by main before the first seeder runs; Put resolves every target folder against it.
fs::path gRoot;

// Creates the target's folder when it is missing and replaces a file of the same name. The seed
// names are fixed, so another run renews the seeds instead of piling up new ones.
void Put(const std::string& target, const std::string& name, const std::string& bytes) {
    fs::create_directories(gRoot / target);
    std::ofstream(gRoot / target / name, std::ios::binary) << bytes;
}

// ------------------------------------------------------------ settings files

void SettingsSeeds() {
    // One scratch file serves both seeds: its bytes are copied into the corpus by the first Put
    // before the second write replaces them.
    const std::string file = fuzz::TempDir() + "/seed.set";
    TSettings defaults;
    defaults.WriteSettingsFile(file);
    Put("fuzz_settings", "defaults.set", ReadFileBytes(file));

    TSettings changed;
    changed.SetdtActiveDevice(dtSpectrum);
    changed.SetftDataFileType(ftBinary);
    changed.SetmMeasureMode(mCh1234);
    changed.SetmmMathMode(mmCh1MinCh2);
    changed.SetamAcquisitionMode(amHold);
    changed.SetrmReferenceMode(rmRef13);
    changed.SetwtWindowtype(wtHanning);
    changed.SetnAveragingNumber(8);
    changed.SetbEnvelopeMode(true);
    // The values depend on the channel number so that the four channel sections differ:
    // sensitivity runs 0.5, 1, 1.5, 2 and offset -0.25 to -1, only channel 3 is hidden, and the
    // X10 probe is set on channels 2 and 4.
    for (int ch = 1; ch <= 4; ++ch) {
        changed.SetShowChannel(ch, ch != 3);
        changed.SetSensitivity(ch, 0.5L * ch);
        changed.SetCoupling(ch, 0);
        changed.SetAutoRanging(ch, false);
        changed.SetOffset(ch, -0.25L * ch);
        changed.SetDCLevel(ch, 1.5e-3L);
        changed.SetProbeX10(ch, ch % 2 == 0);
    }
    changed.sScopeComment()[1] = "Scope comment";
    // The two escaped bytes are one UTF-8 character, so the seed also carries text outside ASCII.
    changed.sTransComment()[2] = "Transient comment, \xC3\xA4";
    changed.WriteSettingsFile(file);
    Put("fuzz_settings", "changed.set", ReadFileBytes(file));
}

// ------------------------------------------------------------ program ini

void ProgramIniSeeds() {
    const std::string file = fuzz::TempDir() + "/seed.ini";
    {
        // The temporary stream creates the file empty and closes it at the end of the statement,
        // so WriteProgramIni starts from a file that exists and holds no other keys.
        std::ofstream(file, std::ios::trunc).flush();
        TApplicationSettings s;
        s.MainPlacement() = {10, 20, 800, 600, 0, false, true};
        s.ScopePlacement() = {100, 120, 640, 480, 2, true, true};
        s.TransPlacement() = {5, 6, 300, 200, 1, false, true};
        s.WriteProgramIni(file);
        Put("fuzz_appset", "placements.ini", ReadFileBytes(file));
    }
    // The keys the program settings dialog writes, through the same writers.
    TMemIniFile ini("");
    WriteColorKey(ini, "Ch1Color", clLime);
    WriteColorKey(ini, "Ch2Color", clAqua);
    WriteColorKey(ini, "BackgroundColor", clBlack);
    WriteColorKey(ini, "GridColor", clGray);
    WriteOnOffKey(ini, "GeneratorWindow", "State", 1);
    ini.WriteFloat("GeneratorWindow", "Frequency", 1234.5L);
    ini.WriteInteger("GeneratorWindow", "Kind", 7);
    ini.WriteFloat("GeneratorWindow", "Amplitude", 0.500390625L);
    ini.WriteInteger("GeneratorWindow", "Attenuator", 1);
    ini.WriteFloat("GeneratorWindow", "Offset", -0.05L);
    ini.WriteFloat("GeneratorWindow", "Symmetry", 30);
    ini.WriteString("GeneratorWindow", "Waveform", "/home/user/wave.DAT");
    ini.WriteString("Directories", "SettingsDirectory", "/home/user/settings");
    ini.WriteString("DataFiles", "DataFileType", "Binary");
    ini.WriteString("Languages", "ApplicationLanguage", "Deutsch");
    WriteBooleanKey(ini, "Hardcopy", "ColorHardcopy", true);
    ini.WriteString("Hardcopy", "DefaultText1", "Measured by");
    ini.WriteString("Common", "Interface", "USB");
    // The serial number is stored in its encoded form, not as a plain 10200; the cast passes the
    // encoded value on as a signed 32-bit number.
    ini.WriteInteger("Common", "VelmorCtrl", static_cast<int32_t>(EncodeSerialNumber(10200)));
    ini.WriteInteger("Common", "Mouse adjust sens Ch1", 20);
    ini.WriteInteger("Common", "Slow IO", 1);
    ini.WriteInteger("Common", "DateTimeFormat", 3);
    ini.WriteString("Common", "Oscilloscope startup file", "scope.set");
    ini.WriteString("Common", "Startup calibration file", "KX520.CAL");
    WriteOnOffKey(ini, "Common", "Load calibration file", 1);
    WriteInterpolationKey(ini, "Common", "Scope interpolation", itLinear);
    WriteInterpolationKey(ini, "Common", "Spectrum interpolation", itQuadratic);
    ini.WriteFloat("OhmMeasurements", "ZeroOffsetCh1", 0.125L);
    Put("fuzz_appset", "common.ini", ini.ToBytes());
}

// ------------------------------------------------------------ firmware files

void FirmwareSeeds() {
    // A type 1 record ends an Intel HEX file; both hex seeds below close with it.
    const std::string end = HexRecord(0, {}, 1);
    // The first two records adjoin, 16 bytes at 0x0000 and then 0x0010, while the third leaves a
    // gap before 0x0100.
    Put("fuzz_firmware", "low.hex",
        HexRecord(0x0000, CountingBytes(16, 0)) + HexRecord(0x0010, CountingBytes(16, 16)) +
            HexRecord(0x0100, CountingBytes(4, 0x80)) + end);
    // In Intel HEX a type 4 record supplies the upper 16 address bits for the records after it.
    // Its data {2, 0} means 0x0200, so the record at 0x2000 stands for address 0x02002000. It has
    // to come first to apply to all three data records.
    Put("fuzz_firmware", "loader.hex",
        HexRecord(0x0000, {2, 0}, 4) + HexRecord(0x0000, CountingBytes(8, 1)) +
            HexRecord(0x2000, CountingBytes(16, 0x40)) + HexRecord(0x7F00, CountingBytes(3, 9)) +
            end);
    std::string raw;
    for (uint8_t b : CountingBytes(200, 0x30))
        raw.push_back(static_cast<char>(b));
    Put("fuzz_firmware", "raw.bix", raw);
}

// ------------------------------------------------------------ identification memory

void MemorySeeds() {
    // Gives six images, named from "compact64" to "second68". The serial follows the model code
    // (10064, 10066, 10068), and only model 68 gets a generator byte of 1.
    for (bool compact : {true, false})
        for (uint8_t model : {64, 66, 68}) {
            sim::TSimParams p;
            p.Compact = compact;
            p.ModelCode = model;
            p.GeneratorByte = model == 68 ? 1 : 0;
            p.Serial = static_cast<uint16_t>(10000 + model);
            const std::vector<uint8_t> image = sim::GenerateMemoryImage(p);
            Put("fuzz_eeprom", std::string(compact ? "compact" : "second") + std::to_string(model),
                std::string(image.begin(), image.end()));
        }
}

// ------------------------------------------------------------ instance frames

std::string Frame(uint32_t msg, uint32_t wparam, const std::string& payload) {
    // A frame is a 12-byte header of three 32-bit words, lowest byte first, followed by the
    // payload. The third word is the payload's length in bytes: "/home/user/scope.set" has 20,
    // written as 14 00 00 00.
    std::string out;
    for (uint32_t v : {msg, wparam, static_cast<uint32_t>(payload.size())})
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out + payload;
}

void InstanceSeeds() {
    Put("fuzz_instance", "find", Frame(INSTANCE_MSG_FIND, 0, ""));
    Put("fuzz_instance", "openfile", Frame(INSTANCE_MSG_OPENFILE, 0, "/home/user/scope.set"));
    // Two frames back to back in one input, the second without a payload. The first one's list
    // mixes both line endings, CR LF and a bare LF.
    Put("fuzz_instance", "activate",
        Frame(INSTANCE_MSG_ACTIVATE, 1, "a.set\r\nb.set\nc.set\n") +
            Frame(INSTANCE_MSG_ACTIVATE, 0, ""));
    // The two-byte character fills bytes 255 and 256 of the payload, so a cut after 255 bytes
    // would split it. The second frame's payload is 605 bytes, with its last line behind a
    // 600-byte one.
    Put("fuzz_instance", "long",
        Frame(INSTANCE_MSG_OPENFILE, 0, std::string(254, 'x') + "\xC3\xA4" + "y") +
            Frame(INSTANCE_MSG_ACTIVATE, 1, std::string(600, 'z') + "\nlast"));
}

// ------------------------------------------------------------ USB answers

// The simulated instrument's answers, recorded in fuzz_usbanswers' form.
struct TRecordingInstrument : sim::TSimUsbInstrument {
    using sim::TSimUsbInstrument::TSimUsbInstrument;
    // Grows with each bulk read, in the order the driver asks; the finished string is the seed, so
    // replaying it relies on the driver asking in the same order.
    std::string Answers;
    // Hands the simulated instrument's answer to the driver unchanged and notes it on the way. A
    // 10-byte answer to a 64-byte request is noted as 0A and 10 bytes, a full one as F0 and 64
    // bytes, a failed read as FF alone.
    int BulkRead(int pipe, uint8_t* data, int length) override {
        const int n = sim::TSimUsbInstrument::BulkRead(pipe, data, length);
        if (n < 0) {
            Answers.push_back('\xFF');
        } else if (n == length) {
            // A full answer may be longer than one byte can count, so the mark means "as many as
            // requested" and the replay takes the length from its own request.
            Answers.push_back('\xF0');
            Answers.append(reinterpret_cast<const char*>(data), size_t(n));
        } else {
            // Count bytes from 0xF0 upwards already mean a full or failed read, so a short answer
            // is noted with at most 239 bytes.
            const int k = std::min(n, 0xEF);
            Answers.push_back(static_cast<char>(k));
            Answers.append(reinterpret_cast<const char*>(data), size_t(k));
        }
        return n;
    }
};

void UsbSeeds() {
    SetProgramDirForTesting(fuzz::TempDir());
    PortAccess().SetBackend(std::make_unique<sim::TSimNoPortBackend>());
    DriverMessageHook() = [](const std::string&, uint32_t) {};
    for (bool compact : {true, false}) {
        auto backend = std::make_unique<TModelUsbBackend>();
        // UsbAccess takes over the backend; this plain pointer is kept only to attach the model
        // and must not be used once the backend is replaced below.
        TModelUsbBackend* models = backend.get();
        UsbAccess().SetBackend(std::move(backend));
        sim::TSimParams p;
        p.Compact = compact;
        p.ModelCode = compact ? 66 : 67;
        auto model =
            std::make_shared<TRecordingInstrument>(std::make_shared<sim::TSimInstrument>(p));
        models->Attach({sim::kSimUsbPath, 0x1234, 0x0001, TUsbClass::Instrument}, model);
        {
            // The block ends the driver's life while its backend is still installed, and before
            // the answers are stored, so reads made during its destruction would be noted too.
            TKX520 driver;
            fuzz::TalkToUsbInstrument(driver);
        }
        Put("fuzz_usbanswers", compact ? "compact" : "second", model->Answers);
        UsbAccess().SetBackend(nullptr);
    }
}

// ------------------------------------------------------------ WAV files

void WavSeeds() {
    // A short tone (the tone files' form at a low rate) and a stereo sound.
    Put("fuzz_wav", "tone.wav", EncodeWav16(ToneSound(1000, 8000)));
    // Six interleaved samples make three stereo frames; the count must be a multiple of the
    // channels. Both ends of the 16-bit range are among them.
    Put("fuzz_wav", "stereo.wav", EncodeWav16(TWavSound{2, 22050, {0, 1, -1, 32767, -32768, 5}}));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    gRoot = argv[1];
    // Comes before the seeders so that a dialog raised while they write is answered with its
    // default instead of waiting for a user.
    fuzz::EnsureApp();
    SettingsSeeds();
    ProgramIniSeeds();
    FirmwareSeeds();
    MemorySeeds();
    InstanceSeeds();
    UsbSeeds();
    WavSeeds();
    return 0;
}
