/*
 * Checks the device enumerators against a modelled USB bus that carries two instruments and one
 * adapter. An enumerator takes its list of records when it is created; a cursor then moves over
 * that list through Next, Skip, Reset and SetPosition, with S_OK or S_FALSE telling whether the
 * full count was reached. The cursor holds the index of the last record passed, so -1 stands
 * before the first one. The last test covers the window registration for device notifications and
 * the message reported when it fails.
 */
#include "driver/enumerators.h"
#include "driver/routines.h"

#include "support_usbfake.h"

#include <cstring>

using namespace kardeno;

namespace {

// The expected order of the paths is the order in which the devices are plugged in here.
class Enumerators : public test::UsbFixture {
protected:
    void SetUp() override {
        UsbFixture::SetUp();
        Plug("usb:1-1", TUsbClass::Instrument);
        Plug("usb:1-2", TUsbClass::Instrument);
        Plug("usb:2-4.1", TUsbClass::Adapter);
    }
    static std::vector<std::string> Paths(const std::vector<TDeviceInfo>& records) {
        std::vector<std::string> out;
        for (const TDeviceInfo& r : records)
            out.push_back(DevicePathOf(r));
        return out;
    }
};

TEST_F(Enumerators, NextSkipResetSetPositionAndClone) {
    using Paths_t = std::vector<std::string>;
    auto e = CreateDeviceEnumerator(kEnumKindKX520);
    ASSERT_EQ(e->Count(), 2);
    std::vector<TDeviceInfo> records;
    // The preset 99 would remain visible if Next failed to write the count.
    uint32_t fetched = 99;
    struct Step {
        uint32_t count;
        HRESULT result;
        Paths_t paths;
    };
    // The steps share one enumerator and depend on their order. The third finds the list used up
    // and must also empty the records left by the second; asking for 0 records succeeds even at
    // the end.
    const Step steps[] = {
        {1, S_OK, {"usb:1-1"}}, {1, S_OK, {"usb:1-2"}}, {1, S_FALSE, {}}, {0, S_OK, {}}};
    for (const Step& s : steps) {
        EXPECT_EQ(e->Next(s.count, records, &fetched), s.result);
        EXPECT_EQ(Paths(records), s.paths);
        EXPECT_EQ(fetched, s.paths.size());
    }

    auto fresh = CreateDeviceEnumerator(kEnumKindKX520);
    // A request larger than the list delivers what there is, two records of five, and returns
    // S_FALSE. The fetched count may be null.
    EXPECT_EQ(fresh->Next(5, records, nullptr), S_FALSE);
    EXPECT_EQ(Paths(records), (Paths_t{"usb:1-1", "usb:1-2"}));

    fresh = CreateDeviceEnumerator(kEnumKindKX520);
    // Skipping too far stops on the last record, index 1, and not behind it.
    EXPECT_EQ(fresh->Skip(10), S_FALSE);
    EXPECT_EQ(fresh->Position(), 1);
    EXPECT_EQ(fresh->Reset(), S_OK);
    EXPECT_EQ(fresh->Skip(1), S_OK);
    EXPECT_EQ(fresh->Position(), 0);
    fresh->SetPosition(2);
    EXPECT_EQ(fresh->Position(), 0) << "outside -1..count-1: ignored";
    fresh->SetPosition(-1);
    EXPECT_EQ(fresh->Position(), -1);

    fresh->Next(1, records, nullptr);
    std::shared_ptr<TCustomEnumDevice> clone;
    // The clone takes over the position, 0 here, so its next record is the second device.
    ASSERT_EQ(fresh->Clone(clone), S_OK);
    ASSERT_TRUE(std::dynamic_pointer_cast<TEnumDeviceKX520>(clone));
    EXPECT_EQ(clone->Next(1, records, nullptr), S_OK);
    EXPECT_EQ(Paths(records), (Paths_t{"usb:1-2"}));
    EXPECT_EQ(fresh->Position(), 0) << "the clone moves alone";
}

TEST_F(Enumerators, RecordLayoutOfBothKinds) {
    struct Case {
        int kind;
        TGuid guid;
        int32_t deviceKind;
        int32_t flags;
        const char* name;
        const char* tag;
        std::string path;
    };
    const Case cases[] = {
        {kEnumKindKX520, GUID_KX520_INTERFACE, 11, 2, "VelmorSCOPE KX520", "KX520", "usb:1-2"},
        {kEnumKindUsbToPP, GUID_USBTOPP_INTERFACE, 13, 0, "USB to parallel adapter", "UsbToPp",
         "usb:2-4.1"},
    };
    for (const Case& c : cases) {
        auto e = CreateDeviceEnumerator(c.kind);
        std::vector<TDeviceInfo> records;
        // Two records are requested from both kinds. The instrument list yields both, so its last
        // index is 1; the adapter list has one record, with index 0.
        e->Next(2, records, nullptr);
        ASSERT_FALSE(records.empty());
        const TDeviceInfo& r = records.back();
        EXPECT_EQ(sizeof r, 376u);
        EXPECT_EQ(r.ClassGuid, c.guid);
        EXPECT_EQ(r.Kind, c.deviceKind);
        EXPECT_EQ(r.Reserved, 0);
        EXPECT_EQ(r.Size, 376);
        EXPECT_EQ(r.Flags, c.flags);
        EXPECT_EQ(r.Minus1, -1);
        EXPECT_EQ(r.Index, static_cast<int32_t>(records.size()) - 1);
        EXPECT_EQ(r.Six, 6);
        EXPECT_STREQ(r.FriendlyName, c.name);
        // The tag is compared through a length limited to 8, so it need not end in a zero byte.
        EXPECT_EQ(std::string(r.Tag, strnlen(r.Tag, 8)), c.tag);
        EXPECT_EQ(DevicePathOf(r), c.path);
    }
}

TEST_F(Enumerators, ListsWhatWasPresentAtCreation) {
    auto e = CreateDeviceEnumerator(kEnumKindKX520);
    Plug("usb:1-3", TUsbClass::Instrument);
    Backend->Detach("usb:1-1");
    EXPECT_EQ(e->Count(), 2);
    std::vector<TDeviceInfo> records;
    e->Next(5, records, nullptr);
    EXPECT_EQ(Paths(records), (std::vector<std::string>{"usb:1-1", "usb:1-2"}));
    std::shared_ptr<TCustomEnumDevice> clone;
    e->Reset();
    e->Clone(clone);
    // The count is 2 again only because one device left and one joined: the clone lists usb:1-2
    // and usb:1-3.
    EXPECT_EQ(clone->Count(), 2) << "a clone enumerates anew";

    UsbAccess().SetBackend(std::make_unique<TModelUsbBackend>());
    // The fixture's pointer refers to the backend just replaced and must not be used any more.
    Backend = nullptr;
    auto empty = CreateDeviceEnumerator(kEnumKindKX520);
    uint32_t fetched = 7;
    EXPECT_EQ(empty->Next(1, records, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
}

TEST_F(Enumerators, InterfaceRegistrationFailureIsReported) {
    HWND w = AllocateHWnd([](TMessage&) {});
    uintptr_t n = 0;
    EXPECT_TRUE(RegisterInterfaceNotification(w, TUsbClass::Instrument, n));
    EXPECT_NE(n, 0u);
    // The registration is released before its window is destroyed further down.
    UnregisterDeviceNotification(n);
    EXPECT_TRUE(Reported.empty());
    Backend->RefuseRegistrations = true;
    EXPECT_FALSE(RegisterInterfaceNotification(w, TUsbClass::Instrument, n));
    ASSERT_EQ(Reported.size(), 1u);
    EXPECT_EQ(Reported[0].Text, "RegisterDeviceNotification failed");
    EXPECT_EQ(Reported[0].Flags, MB_OK | MB_ICONERROR);
    DeallocateHWnd(w);
}

} // namespace
