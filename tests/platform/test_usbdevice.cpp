/*
 * Checks the reading of USB settings and the layer that lists, opens and watches devices. The
 * layer tests put a model backend behind the shared UsbAccess object, plug in simulated devices
 * and use them through the same calls as real ones. Arrivals and removals are posted to a window
 * whose handler collects them, so they show up only after DispatchPostedMessages. UsbAccess
 * outlives each test, which is why its backend and settings are reset afterwards. A last test
 * starts the libusb backend itself.
 */
#include "platform/inifiles.h"
#include "platform/messages.h"
#include "platform/usbdevice.h"

#include "support_core.h"

#include <fstream>

using namespace kardeno;

namespace {

TEST(UsbSettings, IdListsAndPipes) {
    struct Case {
        const char* text;
        bool ok;
        std::vector<TUsbId> ids;
    };
    // Numbers are hexadecimal in either case with at most four digits, and pairs are separated by
    // commas or semicolons with spaces allowed around them. An empty text is a valid empty list.
    const Case cases[] = {
        {"", true, {}},
        {"0547:2131", true, {{0x0547, 0x2131}}},
        {" 0547:2131, ABCD:ef01;1:2 ", true, {{0x0547, 0x2131}, {0xABCD, 0xEF01}, {1, 2}}},
        {"0547-2131", false, {}},
        {"0547:", false, {}},
        {"12345:1", false, {}},
        {"0547:21x1", false, {}},
    };
    for (const Case& c : cases) {
        // The marker pair shows whether the list was replaced or left alone.
        std::vector<TUsbId> ids{{9, 9}};
        EXPECT_EQ(ParseUsbIds(c.text, ids), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(ids, c.ids) << c.text;
        else
            EXPECT_EQ(ids, (std::vector<TUsbId>{{9, 9}})) << "kept on error: " << c.text;
    }
    // Writing is stricter than reading: always four digits, lower case and commas, so 1 becomes
    // 0001.
    EXPECT_EQ(FormatUsbIds({{0x0547, 0x2131}, {0xABCD, 1}}), "0547:2131,abcd:0001");

    std::vector<uint8_t> eps{7};
    EXPECT_TRUE(ParseUsbPipes("0x01, 0x82, 2", eps));
    EXPECT_EQ(eps, (std::vector<uint8_t>{0x01, 0x82, 0x02}));
    EXPECT_FALSE(ParseUsbPipes("1,2", eps));       // not three
    EXPECT_FALSE(ParseUsbPipes("1,2,0x300", eps)); // not an address
    // In an endpoint address the low four bits are the number and the top bit is the direction;
    // 0x12 sets bit 4, which lies between them.
    EXPECT_FALSE(ParseUsbPipes("1,2,0x12", eps));  // reserved bits
    EXPECT_EQ(eps, (std::vector<uint8_t>{0x01, 0x82, 0x02}));
    // Empty text succeeds and clears the list, whereas the failures above kept the old one.
    EXPECT_TRUE(ParseUsbPipes("", eps));
    EXPECT_TRUE(eps.empty());

    // The bus comes first, then the ports along the way joined by dots; with no ports a 0 stands
    // in their place.
    EXPECT_EQ(UsbDevicePath(1, {2, 3}), "usb:1-2.3");
    EXPECT_EQ(UsbDevicePath(3, {}), "usb:3-0");
}

class UsbSettingsFile : public test::CoreFixture {};

TEST_F(UsbSettingsFile, HardwareSectionWithDefaultsForBadValues) {
    std::string name = TempDir + "/hw.ini";
    {
        // The file does not exist yet, so every value read is a default.
        TMemIniFile empty(name);
        TUsbSettings s = ReadUsbSettings(empty);
        EXPECT_TRUE(s.InstrumentIds.empty());
        EXPECT_EQ(s.AdapterIds, (std::vector<TUsbId>{{0x0547, 0x2131}}));
        EXPECT_EQ(s.Interface, 0);
        EXPECT_EQ(s.AltSetting, 0);
        EXPECT_TRUE(s.Pipes.empty());
        EXPECT_EQ(s.TimeoutMs, 1000u);
        EXPECT_EQ(s.SimulatorConnection, TSimulatorConnection::Lpt);
    }
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before it is read below.
    std::ofstream(name) << "[Hardware]\nUsbInstrumentIds=1234:5678\nUsbAdapterIds=zz\n"
                           "UsbInterface=1\nUsbAltSetting=300\nUsbPipes=2,0x86,4\n"
                           "UsbTimeoutMs=0\nSimulatorConnection=usb\n";
    TMemIniFile ini(name);
    TUsbSettings s = ReadUsbSettings(ini);
    EXPECT_EQ(s.InstrumentIds, (std::vector<TUsbId>{{0x1234, 0x5678}}));
    // Each key falls back by itself: zz, 300 and a timeout of 0 give the defaults, while the good
    // values beside them are kept.
    EXPECT_EQ(s.AdapterIds, (std::vector<TUsbId>{{0x0547, 0x2131}}));
    EXPECT_EQ(s.Interface, 1);
    EXPECT_EQ(s.AltSetting, 0);
    EXPECT_EQ(s.Pipes, (std::vector<uint8_t>{2, 0x86, 4}));
    EXPECT_EQ(s.TimeoutMs, 1000u);
    EXPECT_EQ(s.SimulatorConnection, TSimulatorConnection::Usb);
}

// A device that answers bulk reads with a counter and records the rest.
struct TCountingModel : TUsbDeviceModel {
    bool Pipes = true;
    std::vector<int> Aborted;
    // Reports the whole length as transferred and leaves the buffer untouched.
    int Control(uint8_t, uint8_t, uint16_t, uint16_t, uint8_t*, uint16_t length) override {
        return length;
    }
    int BulkRead(int, uint8_t* data, int length) override {
        for (int i = 0; i < length; ++i)
            data[i] = static_cast<uint8_t>(i);
        return length;
    }
    void AbortPipe(int pipe) override { Aborted.push_back(pipe); }
    // Can be switched off by a test to play a device without bulk pipes.
    bool HasBulkPipes() const override { return Pipes; }
};

class UsbLayer : public test::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        auto backend = std::make_unique<TModelUsbBackend>();
        // The layer takes ownership of the backend, so only a plain pointer is kept for plugging
        // and unplugging. It is valid until TearDown replaces the backend.
        Backend = backend.get();
        UsbAccess().SetBackend(std::move(backend));
        TUsbSettings s;
        // Only the instrument pair is set; the adapter keeps its default pair, 0547:2131.
        s.InstrumentIds = {{0x1111, 0x0001}};
        UsbAccess().SetSettings(s);
        Window = AllocateHWnd([this](TMessage& m) {
            if (m.Msg != WM_DEVICECHANGE) return;
            TDevBroadcast b;
            // A failed ASSERT leaves only this handler, not the test, but it keeps an unfilled
            // broadcast out of the list.
            ASSERT_TRUE(GetDevBroadcast(m.LParam, b));
            Events.push_back({m.WParam, b});
        });
    }
    void TearDown() override {
        // The window goes first, so no event can reach the fixture while the backend is being
        // taken away.
        DeallocateHWnd(Window);
        UsbAccess().SetBackend(nullptr);
        UsbAccess().SetSettings(TUsbSettings());
        CoreFixture::TearDown();
    }
    // The model is shared with the backend, so a test can still change it after the device is
    // plugged in.
    std::shared_ptr<TCountingModel> Plug(const std::string& path, uint16_t vid, uint16_t pid) {
        auto model = std::make_shared<TCountingModel>();
        // No class is given here: the layer works it out by comparing the ids with the settings.
        Backend->Attach({path, vid, pid, TUsbClass::None}, model);
        return model;
    }

    struct TEvent {
        WPARAM Code;
        TDevBroadcast Broadcast;
    };
    TModelUsbBackend* Backend = nullptr;
    HWND Window = 0;
    std::vector<TEvent> Events;
};

TEST_F(UsbLayer, OnlyConfiguredPairsAreListedAndOpened) {
    Plug("usb:1-1", 0x1111, 0x0001);
    Plug("usb:1-2", 0x0547, 0x2131);
    Plug("usb:1-3", 0x2222, 0x0002); // not configured
    auto inst = UsbAccess().Devices(TUsbClass::Instrument);
    ASSERT_EQ(inst.size(), 1u);
    EXPECT_EQ(inst[0].Path, "usb:1-1");
    EXPECT_EQ(inst[0].Class, TUsbClass::Instrument);
    auto adapters = UsbAccess().Devices(TUsbClass::Adapter);
    ASSERT_EQ(adapters.size(), 1u);
    EXPECT_EQ(adapters[0].Path, "usb:1-2");

    // This device is plugged in but not configured, and the next path does not exist; both give
    // null.
    EXPECT_EQ(UsbAccess().Open("usb:1-3"), nullptr);
    EXPECT_EQ(UsbAccess().Open("usb:9-9"), nullptr);
    auto h = UsbAccess().Open("usb:1-1");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(UsbAccess().Open("usb:1-1"), nullptr) << "exclusive";
    // Dropping the handle closes the device, and only then can it be opened again.
    h.reset();
    EXPECT_NE(UsbAccess().Open("usb:1-1"), nullptr) << "free again after close";
}

TEST_F(UsbLayer, InstrumentNeedsItsBulkPipes) {
    // The model is changed after plugging in but before the open, which is when the pipes are
    // looked at.
    Plug("usb:1-1", 0x1111, 0x0001)->Pipes = false;
    Plug("usb:1-2", 0x0547, 0x2131)->Pipes = false; // the adapter needs only control
    EXPECT_EQ(UsbAccess().Open("usb:1-1"), nullptr);
    EXPECT_NE(UsbAccess().Open("usb:1-2"), nullptr);
}

TEST_F(UsbLayer, EventsGoToClassAndHandleRegistrations) {
    uintptr_t cls = UsbAccess().RegisterClassNotification(Window, TUsbClass::Instrument);
    ASSERT_NE(cls, 0u);
    Plug("usb:1-2", 0x0547, 0x2131); // other class: no event
    auto model = Plug("usb:1-1", 0x1111, 0x0001);
    auto h = UsbAccess().Open("usb:1-1");
    ASSERT_NE(h, nullptr);
    uintptr_t handle = UsbAccess().RegisterHandleNotification(Window, "usb:1-1");
    ASSERT_NE(handle, 0u);
    EXPECT_TRUE(Events.empty()) << "posted, not sent";
    DispatchPostedMessages();
    ASSERT_EQ(Events.size(), 1u);
    EXPECT_EQ(Events[0].Code, DBT_DEVICEARRIVAL);
    EXPECT_EQ(Events[0].Broadcast.DeviceType, DBT_DEVTYP_DEVICEINTERFACE);
    EXPECT_EQ(Events[0].Broadcast.Path, "usb:1-1");

    uint8_t buf[4];
    EXPECT_EQ(h->BulkRead(2, buf, 4), 4);
    // The device goes while h is still open. The handle stays a valid object, but its calls report
    // failure.
    Backend->Detach("usb:1-1");
    EXPECT_EQ(h->BulkRead(2, buf, 4), -1) << "a removed device fails every transfer";
    EXPECT_FALSE(h->AbortPipe(2));
    DispatchPostedMessages();
    // One arrival and two removals, since the removal reaches the window through the class
    // registration and again through the handle registration.
    ASSERT_EQ(Events.size(), 3u);
    EXPECT_EQ(Events[1].Code, DBT_DEVICEREMOVECOMPLETE);
    EXPECT_EQ(Events[2].Code, DBT_DEVICEREMOVECOMPLETE);
    // Comparing the sums accepts the two removals in either order.
    EXPECT_EQ(Events[1].Broadcast.DeviceType + Events[2].Broadcast.DeviceType,
              DBT_DEVTYP_DEVICEINTERFACE + DBT_DEVTYP_HANDLE);
    // The handle's event carries the number its registration returned, so a receiver can tell
    // which device it belongs to.
    for (const TEvent& e : Events) {
        if (e.Broadcast.DeviceType == DBT_DEVTYP_HANDLE) {
            EXPECT_EQ(e.Broadcast.Notification, handle);
        }
    }

    UsbAccess().UnregisterNotification(cls);
    UsbAccess().UnregisterNotification(handle);
    // Plugging in and removing again would have brought an event for each registration still in
    // place.
    Plug("usb:1-1", 0x1111, 0x0001);
    Backend->Detach("usb:1-1");
    DispatchPostedMessages();
    EXPECT_EQ(Events.size(), 3u) << "nothing after unregistering";
}

TEST_F(UsbLayer, RegistrationsFailForDeadWindowsOrRefusingBackend) {
    // A registration reports failure by returning 0, here for a window that does not exist and
    // below for a backend that refuses.
    EXPECT_EQ(UsbAccess().RegisterClassNotification(0, TUsbClass::Instrument), 0u);
    Backend->RefuseRegistrations = true;
    EXPECT_EQ(UsbAccess().RegisterHandleNotification(Window, "usb:1-1"), 0u);
    TDevBroadcast b;
    // Message parameters that stand for no broadcast are answered with false.
    EXPECT_FALSE(GetDevBroadcast(0, b));
    EXPECT_FALSE(GetDevBroadcast(1LL << 40, b));
}

TEST(UsbLibusb, StartsQuietlyWhereverItRuns) {
    // In a container without usbfs libusb may fail to start; the backend then
    // simply lists nothing and opens nothing.
    auto backend = CreateLibUsbBackend();
    auto devices = backend->ListDevices();
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    // With no devices the loop checks nothing.
    for (const TUsbDeviceInfo& d : devices)
        EXPECT_EQ(d.Path.rfind("usb:", 0), 0u);
    // Opening a path where no such device is found gives null instead of throwing.
    EXPECT_EQ(backend->Open({"usb:250-9.9", 1, 2, TUsbClass::Adapter}, {}), nullptr);
}

} // namespace
