/*
 * Checks the driver's USB access path byte by byte against a recording model of the device.
 * Commands leave as eight-byte packets on pipe 3, answers come back on pipe 2 and generator
 * samples go out on pipe 1. A test queues the answers first, calls an entry of the path, then
 * compares the packets, the transfer log or the driver's buffers. The fixture plugs the model in
 * before it makes the driver, which opens it at construction, and then selects USB access to get
 * the path.
 */
#include "driver/adkx520.h"
#include "driver/usbaccess.h"
#include "platform/portaccess.h"

#include "support_usbfake.h"

using namespace kardeno;
using kardeno::test::TRecordingUsbModel;

namespace {

using Bytes = std::vector<uint8_t>;

class UsbAccessPath : public test::UsbFixture {
protected:
    void SetUp() override {
        UsbFixture::SetUp();
        PortAccess().SetBackend(std::make_unique<TRecordingPortBackend>());
        Model = Plug("usb:1-1", TUsbClass::Instrument);
        Driver = std::make_unique<TKX520>();
        ASSERT_TRUE(Driver->UsbIo->IsOpen()) << "the plugged instrument opens at construction";
        Driver->UsbIo->OnError = [this](TObject*, int code) { Errors.push_back(code); };
        Driver->SelectUsbAccess();
        // The path belongs to the driver; this is a borrowed pointer, to be fetched again after
        // each SelectUsbAccess.
        Path = dynamic_cast<TUsbAccessPath*>(&Driver->Path());
        ASSERT_NE(Path, nullptr);
        // Drops what opening and selecting have sent, so that a test sees its own transfers only.
        Clear();
    }
    void TearDown() override {
        Driver.reset();
        PortAccess().SetBackend(nullptr);
        UsbFixture::TearDown();
    }
    // Queued answers and Errors are left alone: an answer nobody read would go to the next read,
    // and errors add up over a test.
    void Clear() {
        Model->Writes.clear();
        Model->Log.clear();
        Model->Aborts.clear();
    }
    // The command packets sent on pipe 3.
    std::vector<Bytes> Packets() const {
        std::vector<Bytes> out;
        for (const auto& w : Model->Writes)
            if (w.Pipe == 3) out.push_back(w.Data);
        return out;
    }
    void Answer(const Bytes& bytes) { Model->Answers.push_back(bytes); }
    // A register answer is eight bytes long with the value in the first.
    void AnswerRegister(uint8_t value) { Answer({value, 0, 0, 0, 0, 0, 0, 0}); }

    std::shared_ptr<TRecordingUsbModel> Model;
    std::unique_ptr<TKX520> Driver;
    TUsbAccessPath* Path = nullptr;
    std::vector<int> Errors;
};

TEST_F(UsbAccessPath, PacketOfEveryWriteEntry) {
    struct Case {
        const char* name;
        std::function<void()> call;
        Bytes packet;
    };
    // Both channel DAC cases share this variable, which the entry changes through a reference. The
    // first packet carries 0x1234, the second 0x1274, which is 0x1234 with bit 0x40 set, so the
    // order of these two cases matters.
    uint16_t control = 0x1234;
    // Words travel low byte first: latch value 0x1A5 becomes 0xA5, 1. The same DAC code 5 goes out
    // as 250 = 255 - 5 for channel 1 and as 5 for channel 2. Trigger codes are limited to 4095, so
    // 5000 and 70000 both become 0xFF, 0x0F.
    const Case cases[] = {
        {"register", [&] { Path->FWriteRegister(41, 3); }, {1, 41, 0, 3, 0, 0, 0, 0}},
        {"latch", [&] { Path->FWriteLatch(0x1A5, 64); }, {4, 0xA5, 1, 64, 0, 0, 0, 0}},
        {"serial pair",
         [&] { Path->FWriteSerialPair(5, 0x1234, 0xABCD); },
         {6, 5, 0x34, 0x12, 0xCD, 0xAB, 0, 0}},
        {"serial 10", [&] { Path->FWriteSerial10(9, 0x2FF, 1); }, {7, 9, 0xFF, 2, 1, 0, 0, 0}},
        {"shift word", [&] { Path->FShiftWord(0xBEEF); }, {8, 2, 0xEF, 0xBE, 0, 0, 0, 0}},
        {"channel DAC 1",
         [&] { Path->FWriteChannelDac(control, 5, 1); },
         {9, 2, 0x34, 0x12, 250, 0, 0, 0}},
        {"channel DAC 2",
         [&] { Path->FWriteChannelDac(control, 5, 2); },
         {9, 2, 0x74, 0x12, 5, 1, 0, 0}},
        {"trigger DACs",
         [&] { Path->FWriteTriggerDacs(3, 5000, 70000); },
         {5, 3, 0xFF, 0x0F, 0xFF, 0x0F, 0, 0}},
        {"trigger DACs in range",
         [&] { Path->FWriteTriggerDacs(1, 100, 4095); },
         {5, 1, 100, 0, 0xFF, 0x0F, 0, 0}},
        {"generator DACs",
         [&] { Path->FWriteGeneratorDacs(7, 0x0102, 0x0304); },
         {11, 7, 2, 1, 4, 3, 0, 0}},
        {"start", [&] { Path->FStartAcquisition(); }, {13, 0, 0, 0, 0, 0, 0, 0}},
        {"front-end DAC",
         [&] { Path->FWriteFrontEndDac(0x7FF, 16); },
         {19, 16, 0xFF, 7, 0, 0, 0, 0}},
        {"generator level",
         [&] { Path->FWriteGeneratorLevelDac(0x312, 2); },
         {20, 2, 0x12, 3, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Clear();
        // The call runs after Clear, so exactly one packet is expected from each entry.
        c.call();
        EXPECT_EQ(Packets(), std::vector<Bytes>{c.packet}) << c.name;
    }
    EXPECT_EQ(control, 0x1274) << "the load bit comes back set";

    // Compact hardware: opcode 8 and 9 carry 0.
    Driver->bCompactEeprom = true;
    Clear();
    Path->FShiftWord(1);
    EXPECT_EQ(Packets(), (std::vector<Bytes>{{8, 0, 1, 0, 0, 0, 0, 0}}));
}

TEST_F(UsbAccessPath, LatchBit6FollowsTheSerialNumber) {
    struct Case {
        uint16_t serial, select;
        uint8_t sent;
    };
    // Bit 6 of 0xC0 is dropped, giving 0x80, only when the serial number is 10122 and the select
    // is 8 or 1. One serial number lower, or with select 64, the value passes unchanged.
    const Case cases[] = {{10122, 8, 0x80}, {10122, 1, 0x80}, {10121, 8, 0xC0}, {10122, 64, 0xC0}};
    for (const Case& c : cases) {
        Driver->wSerialNumber = c.serial;
        Clear();
        Path->FWriteLatch(0xC0, c.select);
        ASSERT_EQ(Packets().size(), 1u);
        EXPECT_EQ(Packets()[0][1], c.sent) << c.serial << " " << c.select;
    }
}

TEST_F(UsbAccessPath, ReadoutStartAndItsWait) {
    struct Case {
        uint16_t position;
        Bytes packet;
        uint64_t waited;
    };
    // Position 0 takes a register write and no wait. Other positions go out less 2 with opcode 14,
    // followed by 10 ms: 100 becomes 98, 1 wraps to 0xFFFF, and 2, which would give 0, is sent as
    // 0xFFFF too.
    const Case cases[] = {
        {0, {1, 36, 0, 4, 0, 0, 0, 0}, 0},
        {1, {14, 0xFF, 0xFF, 0, 0, 0, 0, 0}, 10},
        {2, {14, 0xFF, 0xFF, 0, 0, 0, 0, 0}, 10},
        {100, {14, 98, 0, 0, 0, 0, 0, 0}, 10},
    };
    for (const Case& c : cases) {
        Clear();
        uint64_t before = GetTickCount64();
        Path->FStartReadout(c.position);
        EXPECT_EQ(Packets(), std::vector<Bytes>{c.packet}) << c.position;
        EXPECT_EQ(GetTickCount64() - before, c.waited) << c.position;
    }
    // A failed opcode 14 does not wait.
    Model->FailWrites = true;
    uint64_t before = GetTickCount64();
    Path->FStartReadout(100);
    EXPECT_EQ(GetTickCount64(), before);
}

TEST_F(UsbAccessPath, RegisterReadAndShortAnswers) {
    AnswerRegister(0x5A);
    EXPECT_EQ(Path->FReadRegister(7), 0x5A);
    EXPECT_EQ(Packets(), (std::vector<Bytes>{{2, 7, 0, 0, 0, 0, 0, 0}}));
    EXPECT_TRUE(Errors.empty());

    // Five bytes of eight: no value passes, pipe 2 is aborted, one error.
    Clear();
    Answer({0x77, 1, 2, 3, 4});
    EXPECT_EQ(Path->FReadRegister(7), 0);
    EXPECT_EQ(Model->Log, (std::vector<std::string>{"W3", "R2", "A2"}));
    // Errors was empty until here and Clear does not touch it, so this is the short answer's
    // single report.
    EXPECT_EQ(Errors, (std::vector<int>{0}));

    // Without a device every entry returns at once.
    Driver->UsbIo->CloseDevice();
    // Cleared after the closing, so that the log holds nothing but what the four calls below might
    // send.
    Clear();
    EXPECT_EQ(Path->FReadRegister(7), 0);
    Path->FWriteRegister(1, 1);
    Path->FReadRecord();
    Path->FReadMemoryImage();
    EXPECT_TRUE(Model->Log.empty());
}

TEST_F(UsbAccessPath, SampleMemoryWordsAndMemoryBlocks) {
    // The read is rounded up to blocks of 64: 1000 samples need 16 blocks, the 16 in the packet,
    // or 1024 bytes. Each byte lands in the high half of a word, 3 as 0x0300. The buffer therefore
    // needs room for the rounded count, and word 1024 must keep its 1.
    Driver->SetlRecordLength(1000);
    Bytes samples(1024);
    for (size_t k = 0; k < samples.size(); ++k)
        samples[k] = static_cast<uint8_t>(k * 3);
    Answer(samples);
    std::vector<uint16_t> buffer(kChannelBufferWords, 1);
    EXPECT_TRUE(Path->ReadSampleMemory(1000, buffer.data()));
    EXPECT_EQ(Packets(), (std::vector<Bytes>{{12, 16, 0, 0, 0, 0, 0, 0}}));
    for (size_t k = 0; k < 1024; ++k)
        ASSERT_EQ(buffer[k], samples[k] << 8) << k;
    EXPECT_EQ(buffer[1024], 1);

    // Long records come in two halves.
    Clear();
    Driver->SetlRecordLength(40000);
    EXPECT_TRUE(Path->ReadSampleMemory(40000, buffer.data()));
    // One command serves both halves; only the reading on pipe 2 is split.
    EXPECT_EQ(Model->Log, (std::vector<std::string>{"W3", "R2", "R2"}));

    // A short sample answer leaves the zero line, not the old samples.
    Clear();
    Driver->SetlRecordLength(64);
    // Even the ten samples that did arrive are discarded: the line is at 0x8000 from the first
    // position to the last.
    Answer(Bytes(10, 0xFF));
    EXPECT_FALSE(Path->ReadSampleMemory(64, buffer.data()));
    EXPECT_EQ(buffer[0], 0x8000);
    EXPECT_EQ(buffer[63], 0x8000);

    // 130 bytes of memory: (0, 64), (64, 64), (128, 2) with opcode 18 or 3.
    for (bool compact : {false, true}) {
        Driver->bCompactEeprom = compact;
        // Selecting again after the flag has changed lets the path match the hardware kind, and
        // the pointer is renewed with it.
        Driver->SelectUsbAccess();
        Path = dynamic_cast<TUsbAccessPath*>(&Driver->Path());
        Clear();
        Answer(Bytes(64, 1));
        Answer(Bytes(64, 2));
        Answer(Bytes(2, 3));
        uint8_t dest[130] = {};
        EXPECT_TRUE(Path->ReadMemory(0, 130, dest));
        const uint8_t op = compact ? 3 : 18;
        EXPECT_EQ(Packets(), (std::vector<Bytes>{{op, 0, 0, 64, 0, 0, 0, 0},
                                                 {op, 64, 0, 64, 0, 0, 0, 0},
                                                 {op, 128, 0, 2, 0, 0, 0, 0}}));
        EXPECT_EQ(dest[63], 1);
        EXPECT_EQ(dest[129], 3);
    }

    // A short block stops the read; what follows keeps its bytes.
    Clear();
    Answer(Bytes(64, 9));
    // The second block is four bytes short: none of it reaches dest, and the third block is not
    // asked for, hence two packets.
    Answer(Bytes(60, 9));
    uint8_t dest[130] = {};
    EXPECT_FALSE(Path->ReadMemory(0, 130, dest));
    EXPECT_EQ(Packets().size(), 2u);
    EXPECT_EQ(dest[63], 9);
    EXPECT_EQ(dest[64], 0);
}

TEST_F(UsbAccessPath, RecordStartAndBlankCount) {
    struct Case {
        TTrigSource trigger;
        double rate;
        uint16_t p;
        bool wrapped;
        int32_t length;
        int32_t start, blank;
    };
    // With e = p - c - 2 the start is e - L, plus 65536 when that is negative. The correction c
    // depends on the trigger source and is 2 lower at the slow rates: 13 and 11 for tsCh1, -10 and
    // -12 for tsExternal. For tsAnaExt c is 6, so p = 100 gives e = 92, start 92 - 512 + 65536 =
    // 65116 and blank 512 - 92 = 420. A wrapped memory, or e >= L, leaves nothing to blank.
    const Case cases[] = {
        {tsAnaExt, 1e6, 100, false, 512, 65116, 420}, // e = 92
        {tsAnaExt, 1e6, 100, true, 512, 65116, 0},
        {tsCh1, 1e6, 1000, false, 512, 1000 - 512 - 15, 0}, // e = 985 >= L
        {tsCh1, 1e6, 1000, true, 512, 473, 0},
        {tsExternal, 1e6, 100, false, 512, 65536 - 512 + 108, 404}, // c = -10
        {tsCh1, 1e5, 100, false, 512, 65536 - 512 + 87, 425},       // slow: c = 11
        {tsExternal, 5e4, 600, false, 512, 600 - 512 + 12 - 2, 0},  // c = -12
    };
    for (const Case& c : cases) {
        // The calculation takes source, rate and length from the driver, so all of them are set
        // before the call.
        Driver->tsActiveTrigger = c.trigger;
        Driver->rActualSampleFreq = c.rate;
        Driver->bDoubleRateActive = false;
        Driver->SetlRecordLength(c.length);
        auto r = Path->ComputeRecordStart(c.p, c.wrapped);
        EXPECT_EQ(r.Start, c.start) << c.trigger << " " << c.rate << " " << c.p;
        EXPECT_EQ(r.Blank, c.blank) << c.trigger << " " << c.rate << " " << c.p;
    }
}

TEST_F(UsbAccessPath, RecordReadBlanksTheSamplesNotYetValid) {
    Driver->SetmMeasureMode(mCh1);
    Driver->SetlRecordLength(512);
    Driver->tsActiveTrigger = tsAnaExt;
    Driver->rActualSampleFreq = 1e6;
    Clear();
    // Answers are handed out in the order they were queued, so these must follow the order in
    // which the driver reads its registers.
    AnswerRegister(0);   // register 3: position high
    AnswerRegister(100); // register 4: position low
    AnswerRegister(0);   // register 2: not wrapped
    Answer(Bytes(512, 0x40));
    Path->FReadRecord();
    auto packets = Packets();
    // Three register reads, the readout start, the write to register 60 and one sample command,
    // since only channel 1 is measured.
    ASSERT_EQ(packets.size(), 6u);
    EXPECT_EQ(packets[3], (Bytes{14, 0x5A, 0xFE, 0, 0, 0, 0, 0})) << "65116 - 2";
    EXPECT_EQ(packets[4], (Bytes{1, 60, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(packets[5], (Bytes{12, 8, 0, 0, 0, 0, 0, 0}));
    const uint16_t* data = Driver->ChannelData[1];
    // A blank count of 420 covers index 0 up to and including 420; the first sample shown is at
    // 421.
    for (int i = 0; i <= 420; ++i)
        ASSERT_EQ(data[i], 0x8000) << i;
    EXPECT_EQ(data[421], 0x4000);
    EXPECT_EQ(data[511], 0x4000);
    EXPECT_EQ(Driver->ChannelMinimum[1], 0x4000) << "statistics over the valid samples";
}

TEST_F(UsbAccessPath, GeneratorSamplesGoRawOnPipe1) {
    std::vector<uint16_t> samples{1, 0x1234, 60000};
    Path->FWriteGeneratorMemory(samples.data(), 3);
    // The samples are a single write; no command packet on pipe 3 goes with them.
    ASSERT_EQ(Model->Writes.size(), 1u);
    EXPECT_EQ(Model->Writes[0].Pipe, 1);
    // Second generation: codes above 16383 are limited.
    EXPECT_EQ(Model->Writes[0].Data, (Bytes{1, 0, 0x34, 0x12, 0xFF, 0x3F}));
}

TEST_F(UsbAccessPath, StreamingPoll) {
    // Two little-endian words hold the indices, then one byte per channel follows, which becomes
    // the high half of its word: 0x81 gives 0x8100.
    Answer({0x34, 0x12, 7, 0, 0x80, 0x81, 0, 0});
    TUsbStreamSample s;
    ASSERT_TRUE(Path->StreamingPoll(s));
    EXPECT_EQ(Packets(), (std::vector<Bytes>{{16, 0, 0, 0, 0, 0, 0, 0}}));
    EXPECT_EQ(s.SampleIndex, 0x1234);
    EXPECT_EQ(s.CheckIndex, 7);
    EXPECT_EQ(s.Channel[0], 0x8000);
    EXPECT_EQ(s.Channel[1], 0x8100);
}

} // namespace
