/*
 * Checks the way firmware takes from a file to the adapter, and the bulk transfers and removal
 * handling of TUsbIo. A hex file is first parsed completely into segments; only then is the
 * adapter's CPU held, the data sent in control requests and the CPU released. Segments at high
 * addresses need a small loader, which has to be downloaded and started first. The modelled
 * adapter records its requests, so most tests compare the exact sequence, including what is still
 * sent after a refusal.
 */
#include "driver/ezusb.h"
#include "driver/routines.h"
#include "platform/sysutils.h"

#include "hexrecord.h"
#include "support_usbfake.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace kardeno;
using kardeno::test::TRecordingUsbModel;

namespace {

std::string Record(uint16_t address, const std::vector<uint8_t>& data, uint8_t type = 0) {
    return test::HexRecord(address, data, type);
}

std::vector<uint8_t> Bytes(int n, uint8_t first = 0) {
    return test::CountingBytes(n, first);
}

// An end record has no data: length 00, address 0000, type 01, checksum FF.
const std::string kEnd = ":00000001FF\n";

TEST(IntelHex, SegmentsJoinWhileAdjacentAndSmall) {
    // The first two records adjoin (0x0000 + 16 = 0x0010) and become one segment of 32 bytes. The
    // third starts at 0x0030 instead of 0x0020 and so opens a new one.
    std::string text = Record(0x0000, Bytes(16)) + Record(0x0010, Bytes(16, 16)) +
                       Record(0x0030, Bytes(4)) + kEnd + "\n" +
                       Record(0x0000, {1, 2}, 4) + // extended address: skipped
                       Record(0x1F00, Bytes(2));   // after the end record: still read
    THexImage image;
    std::string error;
    ASSERT_TRUE(ReadIntelHex(text, image, error)) << error;
    ASSERT_EQ(image.Segments.size(), 3u);
    // A segment is its address, its length and its offset in Data. The offsets run on without
    // gaps, 0, 32, 36, so the two bytes of the skipped record left nothing behind.
    EXPECT_EQ(image.Segments[0], (THexSegment{0x0000, 32, 0}));
    EXPECT_EQ(image.Segments[1], (THexSegment{0x0030, 4, 32}));
    EXPECT_EQ(image.Segments[2], (THexSegment{0x1F00, 2, 36}));
    EXPECT_EQ(image.Data.size(), 38u);
    EXPECT_EQ(image.Data[31], 31);

    // A segment stops growing at 4,096 bytes.
    text.clear();
    // This makes 33 adjoining records of 128 bytes. The first 32 fill 4,096 bytes, and the last
    // opens a second segment although its address follows on directly.
    for (int a = 0; a < 4096 + 128; a += 128)
        text += Record(static_cast<uint16_t>(a), Bytes(128));
    ASSERT_TRUE(ReadIntelHex(text, image, error)) << error;
    ASSERT_EQ(image.Segments.size(), 2u);
    EXPECT_EQ(image.Segments[0].Length, 4096u);
    EXPECT_EQ(image.Segments[1], (THexSegment{4096, 128, 4096}));
}

TEST(IntelHex, EveryFaultRejectsTheWholeFile) {
    std::string good = Record(0x0000, Bytes(16));
    std::string badSum = good;
    // The text ends with two checksum digits and a line feed, so size - 3 is the first checksum
    // digit. Swapping it for another valid digit leaves the checksum as the only fault.
    badSum[badSum.size() - 3] = badSum[badSum.size() - 3] == '0' ? '1' : '0';
    std::string badDigit = good;
    // Data digits start at index 9, after the mark, length, address and type. Index 12 is the
    // second digit of the second data byte.
    badDigit[12] = 'G';
    std::string tooManySegments;
    // One-byte records at every second address never adjoin, so each needs a segment of its own
    // and record 4097 is one too many.
    for (int i = 0; i <= 4096; ++i)
        tooManySegments += Record(static_cast<uint16_t>(i * 2), {7});
    std::string tooMuchData;
    for (int a = 0; a < 0x10000; a += 128)
        tooMuchData += Record(static_cast<uint16_t>(a), Bytes(128));
    tooMuchData += Record(0, {1});
    struct Case {
        std::string name;
        std::string text;
        std::string error;
    };
    // In the overflow case 0xFFF8 + 16 = 0x10008, which passes the top of the 16-bit address
    // space. A line number in a message counts from 1.
    const Case cases[] = {
        {"bad checksum", good + badSum, "line 2: checksum error"},
        {"bad digit", badDigit, "line 1: not a hexadecimal digit"},
        {"length field", ":0F" + good.substr(3), "line 1: length field does not match"},
        {"odd digits", good.substr(0, good.size() - 3) + "\n", "line 1: length field"},
        {"no mark", good + "1" + good.substr(1), "line 2: no record mark"},
        {"too short", ":0000\n", "line 1: length field"},
        {"address overflow", Record(0xFFF8, Bytes(16)), "line 1: data beyond address FFFF"},
        {"too many segments", tooManySegments, "line 4097: more than 4096 segments"},
        {"more than 64 KB", tooMuchData, "line 513: more than 65536 data bytes"},
    };
    for (const Case& c : cases) {
        THexImage image;
        // The byte put in beforehand proves that a failed read clears the image and does not leave
        // old content standing.
        image.Data = {1};
        std::string error;
        EXPECT_FALSE(ReadIntelHex(c.text, image, error)) << c.name;
        // Only the beginning of the message is compared, so the expected texts may be shorter than
        // the real ones.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.name << ": " << error;
        EXPECT_TRUE(image.Segments.empty() && image.Data.empty()) << c.name;
    }
    // Exactly 64 KB at the top of the address space is fine.
    THexImage image;
    std::string error;
    // Cutting at the last colon removes the extra record. What remains has no end record and is
    // accepted all the same.
    EXPECT_TRUE(ReadIntelHex(tooMuchData.substr(0, tooMuchData.rfind(':')), image, error)) << error;
    EXPECT_EQ(image.Data.size(), 65536u);
}

// Io opens the modelled adapter and reads firmware from the temporary directory. Its callbacks
// count removals and collect error codes, so a test can tell one event from several.
class EzUsb : public test::UsbFixture {
protected:
    void SetUp() override {
        UsbFixture::SetUp();
        Adapter = Plug("usb:1-1", TUsbClass::Adapter);
        Io = std::make_unique<TUsbIo>();
        Io->FirmwareDir = TempDir;
        Io->OnRemoval = [this](TObject*) { ++Removals; };
        Io->OnError = [this](TObject*, int code) { Errors.push_back(code); };
        ASSERT_TRUE(Io->OpenDevice("usb:1-1"));
        // Messages from the set-up are dropped, so the tests count only their own.
        Reported.clear();
    }
    void TearDown() override {
        // Io works on the fixture's USB backend, so it has to go before the base class takes that
        // down.
        Io.reset();
        UsbFixture::TearDown();
    }
    void Write(const std::string& name, const std::string& bytes) {
        // Binary mode keeps line feed bytes in a bix image unchanged. The temporary stream closes
        // at the end of the statement, so the file is complete when the test loads it.
        std::ofstream(TempDir + "/" + name, std::ios::binary) << bytes;
    }
    // The control requests as "aa:vvvv:len".
    std::vector<std::string> Requests() const {
        std::vector<std::string> out;
        char text[32];
        for (const auto& c : Adapter->Controls) {
            std::snprintf(text, sizeof text, "%02x:%04x:%zu", c.Request, c.Value, c.Data.size());
            out.push_back(text);
        }
        return out;
    }

    std::shared_ptr<TRecordingUsbModel> Adapter;
    std::unique_ptr<TUsbIo> Io;
    int Removals = 0;
    std::vector<int> Errors;
};

TEST_F(EzUsb, CpuControlAndAnchorPieces) {
    EXPECT_EQ(Io->HoldCpu(), 1);
    std::vector<uint8_t> data = Bytes(130);
    // 130 bytes are sent in pieces of at most 64, and the address moves with them: 64 at 0x0100,
    // 64 at 0x0140 and 2 at 0x0180.
    EXPECT_EQ(Io->AnchorDownload(data.data(), 130, 0x0100), 1);
    EXPECT_EQ(Io->RunCpu(), 1);
    ASSERT_EQ(Adapter->Controls.size(), 5u);
    const auto& hold = Adapter->Controls[0];
    EXPECT_EQ(hold.Type, 0x40);
    EXPECT_EQ(hold.Request, 0xA0);
    // Holding and running the CPU are the same one-byte write to the control register at 0x7F92: 1
    // holds it, 0 lets it run.
    EXPECT_EQ(hold.Value, 0x7F92);
    EXPECT_EQ(hold.Index, 0);
    EXPECT_EQ(hold.Data, (std::vector<uint8_t>{1}));
    EXPECT_EQ(Requests(), (std::vector<std::string>{"a0:7f92:1", "a0:0100:64", "a0:0140:64",
                                                    "a0:0180:2", "a0:7f92:1"}));
    // The values 128 and 129 show that the source pointer moves on with the address.
    EXPECT_EQ(Adapter->Controls[3].Data, (std::vector<uint8_t>{128, 129}));
    EXPECT_EQ(Adapter->Controls[4].Data, (std::vector<uint8_t>{0}));
}

TEST_F(EzUsb, HexFirmwareIsHeldDownloadedAndRun) {
    Write("Kx520.hex",
          Record(0x0000, Bytes(16)) + Record(0x0010, Bytes(16)) + Record(0x0030, Bytes(4)) + kEnd);
    EXPECT_TRUE(Io->LoadFirmware("Kx520.hex"));
    // The two adjoining records travel as one request of 32 bytes, because the download works on
    // joined segments and not on records.
    EXPECT_EQ(Requests(),
              (std::vector<std::string>{"a0:7f92:1", "a0:0000:32", "a0:0030:4", "a0:7f92:1"}));
    EXPECT_TRUE(Dialogs.Boxes.empty());

    Adapter->Controls.clear();
    Write("KX520.HEX", Record(0x0000, Bytes(1)));
    EXPECT_TRUE(Io->LoadFirmware("KX520.HEX")) << "the extension in any case";
    EXPECT_EQ(Requests().size(), 3u);

    Adapter->Controls.clear();
    Write("Kx520.txt", Record(0x0000, Bytes(1)));
    // An unknown extension is refused quietly: no request and no report, just the false result.
    EXPECT_FALSE(Io->LoadFirmware("Kx520.txt"));
    EXPECT_TRUE(Adapter->Controls.empty());
    EXPECT_TRUE(Reported.empty());
}

TEST_F(EzUsb, FaultyOrMissingFirmwareReportsOnceAndSendsNothing) {
    std::string good = Record(0x0000, Bytes(16));
    // The first record is valid and only the second is damaged. That nothing reaches the adapter
    // shows that the whole file is checked before the CPU is held.
    std::string bad = Record(0x0010, Bytes(16));
    bad[bad.size() - 3] = bad[bad.size() - 3] == '0' ? '1' : '0';
    Write("Kx520.hex", good + bad);
    std::filesystem::create_directory(TempDir + "/dir.hex");
    struct Case {
        std::string file;
        std::string box;
    };
    const Case cases[] = {
        {"Kx520.hex", "Error opening Kx520.hex : line 2: checksum error"},
        {"Missing.hex", "Error opening Missing.hex : file not found"},
        {"dir.hex", "Error opening dir.hex : not a regular file"},
        {"../Kx520.hex", "Error opening ../Kx520.hex : only files in the program's directory"},
    };
    for (const Case& c : cases) {
        Reported.clear();
        EXPECT_FALSE(Io->LoadFirmware(c.file)) << c.file;
        ASSERT_EQ(Reported.size(), 1u) << c.file;
        EXPECT_EQ(Reported[0].Text.rfind(c.box, 0), 0u) << Reported[0].Text;
        EXPECT_EQ(Reported[0].Flags, MB_OK | MB_ICONINFORMATION);
    }
    EXPECT_TRUE(Adapter->Controls.empty());
    EXPECT_TRUE(Dialogs.Boxes.empty()) << "the driver reports, it shows nothing";
}

TEST_F(EzUsb, BixIsCutAt8192Bytes) {
    std::string bix(10000, '\0');
    // The running pattern lets the last byte sent be matched to its position in the file.
    for (size_t i = 0; i < bix.size(); ++i)
        bix[i] = static_cast<char>(i * 7);
    Write("Vend_Ax.bix", bix);
    EXPECT_TRUE(Io->LoadFirmware("Vend_Ax.bix"));
    auto req = Requests();
    // 8192 / 64 = 128 pieces, plus the hold before and the run after them. The last piece starts
    // at 127 × 64 = 8128 = 0x1FC0.
    ASSERT_EQ(req.size(), 2u + 128u);
    EXPECT_EQ(req.front(), "a0:7f92:1");
    EXPECT_EQ(req[1], "a0:0000:64");
    EXPECT_EQ(req[128], "a0:1fc0:64");
    EXPECT_EQ(req.back(), "a0:7f92:1");
    EXPECT_EQ(Adapter->Controls[128].Data.back(), static_cast<uint8_t>(8191 * 7));
}

TEST_F(EzUsb, HighSegmentsNeedTheLoader) {
    Write("Kx520.hex", Record(0x0000, Bytes(8)) + Record(0x2000, Bytes(8)));
    // The segment at 0x2000 needs the loader, whose file does not exist yet. The low segment is
    // held back as well, so the adapter is not left with half a firmware.
    EXPECT_FALSE(Io->LoadFirmware("Kx520.hex"));
    ASSERT_EQ(Reported.size(), 1u);
    EXPECT_EQ(Reported[0].Text, "Error Loading Vend_Ax Vend_Ax.bix");
    EXPECT_EQ(Reported[0].Flags, MB_OK | MB_ICONINFORMATION);
    EXPECT_TRUE(Adapter->Controls.empty());

    Write("Vend_Ax.bix", std::string(100, 'x'));
    // The order matters. The loader must be running before it can take the 0xA3 request for
    // 0x2000, and the low segment goes last because it is written to address 0, over the loader
    // itself.
    EXPECT_TRUE(Io->LoadFirmware("Kx520.hex"));
    EXPECT_EQ(Requests(),
              (std::vector<std::string>{"a0:7f92:1", "a0:0000:64", "a0:0040:36", "a0:7f92:1",
                                        "a3:2000:8", "a0:7f92:1", "a0:0000:8", "a0:7f92:1"}));
    const auto& loader = Adapter->Controls[4];
    EXPECT_EQ(loader.Type, 0x40);
    EXPECT_EQ(loader.Index, 0xBEEF);
}

// A download the adapter refuses part-way still lets its CPU out of reset
// (the last request writes 0 to the CPU control register) before the failure
// is reported; the rest of the firmware is not sent.
TEST_F(EzUsb, FailedDownloadReleasesTheCpu) {
    Write("Kx520.hex", Record(0x0000, Bytes(16)) + Record(0x0100, Bytes(16)));
    Write("Vend_Ax.bix", std::string(100, 'x'));
    Write("High.hex", Record(0x0000, Bytes(8)) + Record(0x2000, Bytes(8)));
    struct Case {
        const char* file;
        uint16_t refused; // the anchor address the adapter refuses
        std::vector<std::string> requests;
        const char* report; // "" : the caller reports
    };
    // A refused request is still recorded, so it appears in the list, followed directly by the
    // write that releases the CPU.
    const Case cases[] = {
        {"Kx520.hex", 0x0100, {"a0:7f92:1", "a0:0000:16", "a0:0100:16", "a0:7f92:1"}, ""},
        {"Kx520.hex", 0x0000, {"a0:7f92:1", "a0:0000:16", "a0:7f92:1"}, ""},
        {"Vend_Ax.bix",
         0x0040,
         {"a0:7f92:1", "a0:0000:64", "a0:0040:36", "a0:7f92:1"},
         "Error opening Vend_Ax.bix : cannot be read or sent"},
        // The loader's own download fails: nothing of the firmware follows.
        {"High.hex", 0x0000, {"a0:7f92:1", "a0:0000:64", "a0:7f92:1"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Adapter->Controls.clear();
        Reported.clear();
        const uint16_t refused = c.refused;
        // Only the download request 0xA0 at the one address is refused. The writes to 0x7F92 pass,
        // without which the CPU could not be held or released.
        Adapter->RefuseControl = [refused](const test::TRecordingUsbModel::TControl& r) {
            return r.Request == 0xA0 && r.Value == refused;
        };
        EXPECT_FALSE(Io->LoadFirmware(c.file));
        EXPECT_EQ(Requests(), c.requests);
        ASSERT_FALSE(Adapter->Controls.empty());
        EXPECT_EQ(Adapter->Controls.back().Data, (std::vector<uint8_t>{0})) << "CPU running";
        // For the cases with an empty text the number of reports is left unchecked.
        if (*c.report) {
            ASSERT_EQ(Reported.size(), 1u);
            EXPECT_EQ(Reported[0].Text, c.report);
        }
    }
}

TEST_F(EzUsb, ShortOrFailedBulkTransfersAbortAndReportOnce) {
    uint8_t buf[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    // Five of the eight requested bytes arrive. That counts as a failure, yet length tells how
    // many came, and the pipe is aborted once.
    Adapter->Answers.push_back(std::vector<uint8_t>{1, 2, 3, 4, 5});
    int length = 8;
    EXPECT_EQ(Io->BulkRead(buf, 2, length), 0);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(Adapter->Log, (std::vector<std::string>{"R2", "A2"}));
    EXPECT_EQ(Errors, (std::vector<int>{0}));

    // An empty answer makes the read fail outright, so length becomes 0 rather than keeping the
    // requested 8.
    Adapter->Answers.push_back(std::nullopt);
    length = 8;
    EXPECT_EQ(Io->BulkRead(buf, 2, length), 0);
    EXPECT_EQ(length, 0);
    Adapter->FailWrites = true;
    EXPECT_EQ(Io->BulkWrite(buf, 3, 8), 0);
    // The list covers all three failures so far: two on read pipe 2 and one on write pipe 3.
    EXPECT_EQ(Adapter->Aborts, (std::vector<int>{2, 2, 3}));
    EXPECT_EQ(Errors, (std::vector<int>{0, 0, 0}));

    Adapter->FailWrites = false;
    Adapter->Answers.push_back(std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8});
    length = 8;
    // Earlier failures leave no lasting state: the same pipes work again without reopening the
    // device, and the error count stays at 3.
    EXPECT_EQ(Io->BulkWrite(buf, 3, 8), 1);
    EXPECT_EQ(Io->BulkRead(buf, 2, length), 1);
    EXPECT_EQ(buf[7], 8);
    EXPECT_EQ(Errors.size(), 3u);

    Io->CloseDevice();
    length = 8;
    EXPECT_EQ(Io->BulkRead(buf, 2, length), 0);
    EXPECT_EQ(Io->BulkWrite(buf, 3, 8), 0);
    EXPECT_EQ(Io->HoldCpu(), 0);
    EXPECT_EQ(Errors.size(), 3u) << "no device: no error event";
}

TEST_F(EzUsb, RemovalClosesThroughItsOwnPostedMessage) {
    EXPECT_FALSE(Io->OpenDevice("usb:1-1")) << "one device at a time";
    EXPECT_NE(Io->Notification(), 0u);
    Backend->Detach("usb:1-1");
    EXPECT_TRUE(Io->IsOpen());
    // Two rounds are needed, since the first only posts the message that the second one handles.
    // Handling both at once would close the device while the broadcast is still being delivered.
    DispatchPostedMessages(); // WM_DEVICECHANGE -> posts 1038
    EXPECT_TRUE(Io->IsOpen()) << "never closed inside the broadcast";
    DispatchPostedMessages(); // 1038 -> CloseDevice
    EXPECT_FALSE(Io->IsOpen());
    EXPECT_EQ(Io->DevicePath(), "");
    EXPECT_EQ(Removals, 1);

    // The owner's own close fires OnRemoval as well.
    Plug("usb:1-2", TUsbClass::Adapter);
    ASSERT_TRUE(Io->OpenDevice("usb:1-2"));
    // The second close finds nothing open and must not fire the event again: one removal above and
    // one here make 2.
    Io->CloseDevice();
    Io->CloseDevice();
    EXPECT_EQ(Removals, 2);
}

TEST_F(EzUsb, FailedRemovalRegistrationKeepsTheDeviceOpen) {
    // The adapter opened by the set-up is closed first, which already counts as one removal; the
    // close at the end makes the second.
    Io->CloseDevice();
    Backend->RefuseRegistrations = true;
    // Opening succeeds although the registration fails. The user is told once, and control
    // requests still work.
    ASSERT_TRUE(Io->OpenDevice("usb:1-1"));
    ASSERT_EQ(Reported.size(), 1u);
    EXPECT_EQ(Reported[0].Text, "Failed to register for device removal notification.");
    EXPECT_EQ(Reported[0].Flags, MB_OK | MB_ICONERROR);
    EXPECT_EQ(Io->HoldCpu(), 1);
    Io->CloseDevice();
    EXPECT_EQ(Removals, 2);
    EXPECT_FALSE(UsbAccess().IsOpen("usb:1-1"));
}

} // namespace
