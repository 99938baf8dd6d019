/*
 * Finds the connected instrument, first over the parallel port and then over USB, and fills the
 * driver's state from its identification memory. Both ways turn the model code in byte 5 into a
 * type through SetModelFromCode, where type 0 means the code is unknown, and then read the whole
 * memory image for the serial number and generator byte. CompleteSearch sets the start values only
 * after a success. The access path has to be selected before identification, because the memory
 * reads go through it.
 */
#include "driver/search.h"

#include "driver/adkx520.h"
#include "driver/checkpp.h"
#include "driver/eeprom.h"
#include "driver/generator.h"
#include "driver/parallelaccess.h"
#include "driver/usbaccess.h"
#include "platform/timer.h"

namespace kardeno {

namespace {

constexpr uint8_t kSigFigures[12] = {4, 4, 4, 3, 3, 3, 2, 2, 2, 1, 1, 1};
constexpr const char* kPortNames[3] = {"LPT1", "LPT2", "LPT3"};
constexpr uint8_t kTypeDoubleRate = 9;
constexpr uint8_t kTypeDl520 = 17;
constexpr uint8_t kTypeNoGenerator = 12;

bool ValidModelCode(uint8_t code) {
    return FindInstrumentModel(code) != nullptr;
}

} // namespace

const TInstrumentModel* FindInstrumentModel(uint8_t code) {
    for (const TInstrumentModel& m : kInstrumentModels)
        if (m.Code == code) return &m;
    return nullptr;
}

// An unknown code clears all three fields, so nothing of an earlier instrument's model remains;
// both searches then test byInstrumentType against 0.
void TKX520::SetModelFromCode(uint8_t code) {
    if (const TInstrumentModel* m = FindInstrumentModel(code)) {
        sInstrumentName = m->Name;
        byInstrumentType = m->Type;
        bDoubleRate = m->DoubleRate;
    } else {
        sInstrumentName.clear();
        byInstrumentType = 0;
        bDoubleRate = false;
    }
}

// Entries count from 1, fastest first. With rMaxSampleFreq at 100, a double rate model gets 200,
// 100, 50, 20 and a count of 4; the others get 100, 50, 20 and a count of 3.
void TKX520::SetTopSampleFrequencies() {
    const Extended f = rMaxSampleFreq;
    rTopSampleFreqs.Fill(0);
    if (bDoubleRate) {
        rTopSampleFreqs[1] = 2 * f;
        rTopSampleFreqs[2] = f;
        rTopSampleFreqs[3] = f / 2;
        rTopSampleFreqs[4] = f / 5;
        nTopSampleFreqCount = 4;
    } else {
        rTopSampleFreqs[1] = f;
        rTopSampleFreqs[2] = f / 2;
        rTopSampleFreqs[3] = f / 5;
        rTopSampleFreqs[4] = 0;
        nTopSampleFreqCount = 3;
    }
}

// ------------------------------------------------------------ parallel port

bool TKX520::IdentifyInstrument(const std::string& portName) {
    if (!OpenLptDevice(portName)) return false;
    bool result = false;
    try {
        auto* path = dynamic_cast<TParallelAccessPath*>(&Path());
        if (path) {
            // The memory generation has to be known first: the single byte reads below take it as
            // a parameter. Only a probe result of 1 counts as compact.
            bCompactEeprom = ProbeMemory(*path, path->BlockBits) == 1;
            SetMemoryLayout(*this);
            // Byte 1 must hold the marker before byte 5 is taken as a model code; without it the
            // result stays false and the model fields are left alone.
            if (ReadMemoryByte(*path, path->BlockBits, bCompactEeprom, 1) == kMemoryMarker) {
                SetModelFromCode(ReadMemoryByte(*path, path->BlockBits, bCompactEeprom, 5));
                if (byInstrumentType != 0) {
                    Path().FReadMemoryImage();
                    wSerialNumber = SerialNumberFromImage(MemoryImage);
                    result = true;
                    // A zero in byte 224 of the image just read means a generator is fitted.
                    bGeneratorPresent = MemoryImage[224] == 0;
                    if (bGeneratorPresent &&
                        (byInstrumentType == kTypeDoubleRate || byInstrumentType == kTypeDl520))
                        sInstrumentName += kGeneratorSuffix;
                } else {
                    bGeneratorPresent = true;
                }
                SetTopSampleFrequencies();
            }
            // Comes after the generator byte has been evaluated, so that for this type the model
            // overrules the memory.
            if (byInstrumentType == kTypeNoGenerator) {
                bGeneratorPresent = false;
                bGeneratorEnabled = false;
            }
        }
    } catch (...) {
        // The port is given up on failure as well as on success; SearchParallelPort claims it
        // again for an instrument it found.
        CloseLptDevice();
        throw;
    }
    CloseLptDevice();
    return result;
}

bool TKX520::SearchParallelPort() {
    SelectParallelAccess();
    CloseLptDevice();
    bool found = false;
    // Runs on the normal way out and before an exception is passed on, so bInstrumentFound
    // reflects this search in both cases.
    auto finish = [&] {
        bInstrumentFound = found;
        if (!found) return;
        byConnection = kConnectionParallel;
        // The search stops with nHardwareAddress still at the successful base, so the port's name
        // follows from the matching index: a match at index 1 gives LPT2.
        const auto& bases = PortBaseAddresses();
        for (int n = 0; n < 3; ++n)
            if (nHardwareAddress() == bases[n]) {
                sInterface = kPortNames[n];
                break;
            }
        OpenLptDevice(sInterface);
    };
    try {
        if (bPortAccess) DetectParallelPorts();
        const auto& bases = PortBaseAddresses();
        // The port already set gets the first try. If it fails, the loop below goes through the
        // ports in order, this one included.
        for (int n = 0; n < 3 && !found; ++n)
            if (bases[n] != 0 && nHardwareAddress() == bases[n]) {
                found = IdentifyInstrument(kPortNames[n]);
                break;
            }
        for (int n = 0; n < 3 && !found; ++n) {
            // The address is set before the attempt because register cycles take their port from
            // it. After a fruitless search it is left at the third base, even when that is 0.
            SetnHardwareAddress(bases[n]);
            if (bases[n] != 0) found = IdentifyInstrument(kPortNames[n]);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return found;
}

// ------------------------------------------------------------------- USB

uint8_t TKX520::ProbeUsbMemory(bool& second) {
    // Tries read command 3, then 18, and leaves the one that gave a known code in
    // byMemoryReadCommand for later reads. It uses its own USB path, since the driver's current
    // one may still be the parallel path. If neither works it returns kNoModelCode, which is not
    // in the model table, and the command stays at 18.
    second = false;
    if (!UsbIo) return kNoModelCode;
    TUsbAccessPath probe(*this, *UsbIo);
    uint8_t code = 0;
    byMemoryReadCommand = 3;
    if (probe.ReadMemory(5, 1, &code) && ValidModelCode(code)) return code;
    second = true;
    byMemoryReadCommand = 18;
    code = 0;
    if (probe.ReadMemory(5, 1, &code) && ValidModelCode(code)) return code;
    return kNoModelCode;
}

// Needs the USB path selected. A wrong path or a failed read gives 0, which matches no model and
// so ends as type 0.
uint8_t TKX520::ReadUsbModelCode() {
    auto* path = dynamic_cast<TUsbAccessPath*>(&Path());
    uint8_t code = 0;
    if (!path || !path->ReadMemory(5, 1, &code)) return 0;
    return code;
}

bool TKX520::SearchUsb() {
    bInstrumentFound = false;
    if (!UsbIo) return false;
    if (!UsbIo->IsOpen()) OpenUsbInstrument(nullptr);
    if (!UsbIo->IsOpen()) return false;
    bool second = false;
    if (ValidModelCode(ProbeUsbMemory(second))) {
        // second tells which command answered: a code read with command 3 means compact memory,
        // one read with 18 does not. Without a valid code the earlier layout is kept.
        bCompactEeprom = !second;
        SetMemoryLayout(*this);
    }
    SelectUsbAccess();
    byConnection = kConnectionUsb;
    SetModelFromCode(ReadUsbModelCode());
    bool result;
    if (byInstrumentType != 0) {
        result = true;
        bInstrumentFound = true;
        sInterface = "USB";
        Path().FReadMemoryImage();
        wSerialNumber = SerialNumberFromImage(MemoryImage);
        bGeneratorPresent = MemoryImage[224] == 0;
        if (bGeneratorPresent && byInstrumentType == kTypeDoubleRate)
            sInstrumentName += kGeneratorSuffix;
    } else {
        // An open device without a known code is reported as not found, yet the driver is left
        // with the double rate type and a generator as its working settings.
        result = false;
        bDoubleRate = true;
        bGeneratorPresent = true;
        byInstrumentType = kTypeDoubleRate;
        sInstrumentName += kGeneratorSuffix;
    }
    if (byInstrumentType == kTypeNoGenerator) {
        bGeneratorPresent = false;
        bGeneratorEnabled = false;
    }
    bInstrumentFound = result;
    // Has to follow the branches above, as the unidentified case changes bDoubleRate, which
    // decides the table.
    SetTopSampleFrequencies();
    return result;
}

// ---------------------------------------------------------- search, release

bool TKX520::SearchInstrument() {
    bool found = SearchParallelPort();
    if (!found) found = SearchUsb();
    return CompleteSearch(found);
}

// On failure the tables, calibration and generator settings are left as they were.
bool TKX520::CompleteSearch(bool found) {
    if (!found) {
        if (PollTimer) PollTimer->SetEnabled(false);
        return false;
    }
    NumberOfRanges = 10;
    FillRangeTables(kSigFigures);
    // Neutral values for each of the ten ranges go in before ReadHardwareCalibration runs; in the
    // other order they would overwrite whatever it stores in these entries. Gain has a third row
    // that offset lacks.
    for (int e = 1; e <= 10; ++e) {
        for (int r = 1; r <= 2; ++r)
            OffsetTable[r][e][1] = 0;
        for (int r = 1; r <= 3; ++r)
            GainTable[r][e][1] = 127;
    }
    ReadHardwareCalibration();
    SetGeneratorOutput(true);
    byGenSignalType = kGenDc;
    rGenFrequency = 0.2L;
    rGenAmplitude = 0;
    rGenOffset = 0;
    SetGeneratorOutput(false);
    return true;
}

void TKX520::ReleaseInstrument() {
    // Without a found instrument no front end or trigger programming takes place, but the port and
    // the USB device are still closed.
    if (bInstrumentFound) {
        BeginUpdate();
        SetChannelRange(1, 80);
        SetChannelRange(2, 80);
        byCh2Function = VoltMeasure;
        ApplyFrontEnd();
        ProgramChannel(1);
        ProgramChannelTwoVolt();
        byCh2Function = ScopeMeasure;
        ProgramChannel(2);
        ApplyFrontEnd();
        ProgramAnalogTrigger();
    }
    // Only after the programming above, since the port layer drops accesses once the port is no
    // longer claimed. The switch to the USB path below has to wait for the same reason: the
    // programming must go to the instrument's own path.
    CloseLptDevice();
    if (UsbIo) {
        SelectUsbAccess();
        UsbIo->CloseDevice();
    }
}

} // namespace kardeno
