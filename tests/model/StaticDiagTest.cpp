/*
 * Checks the raw diagnostic block read over the simulated link and the four static values decoded
 * from it: the fault count, the highest and lowest temperature, and the operating time.
 * StaticValues wires them as the controller does. The raw block holds the protocol, and each value
 * decodes from the raw block and reports to one shared CodeRecorder. Read writes a 99-byte image
 * into the simulated EEPROM and runs Raw.Execute before the values, because they decode what the
 * last block read left. Further tests cover which memory the block read selects, a failed read,
 * and a block without a protocol.
 */
#include "DiagBlock.h"
#include "ModelFixture.h"
#include "model/uBiDirDataAsByte.h"
#include "model/uRawDiag.h"
#include "model/uStaticDiag.h"
#include <algorithm>

namespace {

// The raw block and the four values, wired and observed as the controller does.
struct StaticValues {
    // The four values are cast to their common TStaticDiag base so that one loop can wire them.
    // Each gets the raw block as its source and the shared observer.
    explicit StaticValues(TBiDirDiagProtocol* protocol)
    {
        Raw.SetProtocol(protocol);
        for (TStaticDiag* value :
             {(TStaticDiag*)&NumOfFaults, (TStaticDiag*)&MaxTemp, (TStaticDiag*)&MinTemp, (TStaticDiag*)&OpTime}) {
            value->SetRawDiag(&Raw);
            value->Attach(&Observer);
        }
    }
    // One static read in the controller's order.
    void Read(TEncoderSim& sim, const DiagBlockImage& block, bool unfiltered = false)
    {
        sim.SetEepromBytes(0, block.Bytes);
        // The block must be read before any value decodes it, or the values would see the previous
        // contents.
        Raw.Execute();
        NumOfFaults.Execute();
        MaxTemp.Execute();
        OpTime.Execute();
        // ExecuteUnfiltered takes the lowest temperature as stored. Execute applies the filter
        // that the case table below traces.
        if (unfiltered)
            MinTemp.ExecuteUnfiltered();
        else
            MinTemp.Execute();
    }
    int NotificationsOf(TSubject* subject) const
    {
        // Counts the notifications that named this subject since the observer was last cleared.
        return static_cast<int>(std::count(Observer.Subjects.begin(), Observer.Subjects.end(), subject));
    }

    TRawDiag Raw;
    TNumOfFaults NumOfFaults;
    TMaxTemp MaxTemp;
    TMinTemp MinTemp;
    TOperatingTime OpTime;
    CodeRecorder Observer;
};

using StaticDiag = SimLinkTest;

} // namespace

TEST_F(StaticDiag, DecodeAndAcceptBlocks)
{
    // Held before the block under test: 5 faults, 120 h, highest 35, lowest -10 degrees.
    const DiagBlockImage held = DiagBlockImage().Set(3, {0x00, 0x05}).Set(5, {0xF6, 0x23}).Set(96, {0x00, 0x00, 0x78});
    // A default image, read as erased: the count and the hours decode to 0, and the temperatures
    // stay as held.
    const DiagBlockImage erased;
    const struct {
        const char* Name;
        const DiagBlockImage* Before; // read first, or null for fresh values
        DiagBlockImage Block;
        bool Unfiltered;
        // Expected values after the second read, then how often each subject notified during it.
        // The count and the hours notify on every erased read but otherwise only on a change. The
        // highest ignores 0 and 0xFB (-5) but takes 0x28 (40) over 35. The filtered lowest drops
        // 20 and 0xFF (-1) but takes 0xFE (-2) over -10. The unfiltered lowest takes 20, and it
        // takes -1 from an erased byte.
        int Count, Hours, Max, Min;
        int CountNotes, HoursNotes, MaxNotes, MinNotes;
    } cases[] = {
        // An erased count and operating time read as 0 and notify on every read.
        {"erased, fresh", nullptr, erased, false, 0, 0, 0, 0, 1, 1, 0, 0},
        {"erased twice", &erased, erased, false, 0, 0, 0, 0, 1, 1, 0, 0},
        {"erased after values", &held, erased, false, 0, 0, 35, -10, 1, 1, 0, 0},
        {"erased, unfiltered", &held, erased, true, 0, 0, 35, -1, 1, 1, 0, 1},
        {"count 258", nullptr, DiagBlockImage().Set(3, {0x01, 0x02}), false, 258, 0, 0, 0, 1, 1, 0, 0},
        {"count 65534", nullptr, DiagBlockImage().Set(3, {0xFF, 0xFE}), false, 65534, 0, 0, 0, 1, 1, 0, 0},
        {"same values", &held, held, false, 5, 120, 35, -10, 0, 0, 0, 0},
        {"4660 hours", &held, DiagBlockImage(held).Set(96, {0x00, 0x12, 0x34}), false, 5, 4660, 35, -10, 0, 1, 0, 0},
        {"highest 0 is ignored", &held, DiagBlockImage(held).Set(6, {0x00}), false, 5, 120, 35, -10, 0, 0, 0, 0},
        {"highest 40", &held, DiagBlockImage(held).Set(6, {0x28}), false, 5, 120, 40, -10, 0, 0, 1, 0},
        {"highest -5 is ignored", &held, DiagBlockImage(held).Set(6, {0xFB}), false, 5, 120, 35, -10, 0, 0, 0, 0},
        {"lowest 20 filtered", &held, DiagBlockImage(held).Set(5, {0x14}), false, 5, 120, 35, -10, 0, 0, 0, 0},
        {"lowest 20 unfiltered", &held, DiagBlockImage(held).Set(5, {0x14}), true, 5, 120, 35, 20, 0, 0, 0, 1},
        {"lowest -1 filtered", &held, DiagBlockImage(held).Set(5, {0xFF}), false, 5, 120, 35, -10, 0, 0, 0, 0},
        {"lowest -2 filtered", &held, DiagBlockImage(held).Set(5, {0xFE}), false, 5, 120, 35, -2, 0, 0, 0, 1},
        {"lowest -10 fresh", nullptr, DiagBlockImage().Set(5, {0xF6}), false, 0, 0, 0, -10, 1, 1, 0, 1},
        {"lowest -10 fresh unfiltered", nullptr, DiagBlockImage().Set(5, {0xF6}), true, 0, 0, 0, -10, 1, 1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh set for each case, so no value carries over from the previous case.
        StaticValues v(&Protocol);
        if (c.Before)
            v.Read(Sim, *c.Before);
        // Cleared after the optional first read, so only the read under test is counted.
        v.Observer.Clear();
        v.Read(Sim, c.Block, c.Unfiltered);

        EXPECT_EQ(v.NumOfFaults.Value(), c.Count);
        EXPECT_EQ(v.OpTime.Value(), c.Hours);
        EXPECT_EQ(v.MaxTemp.Value(), c.Max);
        EXPECT_EQ(v.MinTemp.Value(), c.Min);
        EXPECT_EQ(v.NotificationsOf(&v.NumOfFaults), c.CountNotes);
        EXPECT_EQ(v.NotificationsOf(&v.OpTime), c.HoursNotes);
        EXPECT_EQ(v.NotificationsOf(&v.MaxTemp), c.MaxNotes);
        EXPECT_EQ(v.NotificationsOf(&v.MinTemp), c.MinNotes);
        EXPECT_EQ(v.NumOfFaults.GetAsText(), QString::number(c.Count));
        EXPECT_EQ(v.MinTemp.GetAsText(), QString::number(c.Min));
    }
}

// Refresh sends one notification with code 0 for each value, even on a freshly built set that has
// read nothing.
TEST_F(StaticDiag, RefreshNotifiesTheHeldValueAgain)
{
    StaticValues v(&Protocol);
    for (TStaticDiag* value :
         {(TStaticDiag*)&v.NumOfFaults, (TStaticDiag*)&v.MaxTemp, (TStaticDiag*)&v.MinTemp, (TStaticDiag*)&v.OpTime}) {
        v.Observer.Clear();
        value->Refresh();
        ASSERT_EQ(v.Observer.Count(), 1);
        EXPECT_EQ(v.Observer.Subjects[0], value);
        EXPECT_EQ(v.Observer.Codes[0], 0);
    }
}

TEST_F(StaticDiag, BlockReadLeavesEEPromSelectedWhileItemsSelectTheirOwn)
{
    StaticValues v(&Protocol);
    CodeRecorder rawObserver;
    v.Raw.Attach(&rawObserver);
    DiagBlockImage block;
    // Each byte holds its address plus one, so a byte read from the wrong address would show.
    for (int i = 0; i < 99; ++i)
        block.Bytes[i] = static_cast<uint8_t>(i + 1);
    Sim.SetEepromBytes(0, block.Bytes);
    Sim.SetEeprom(99, 0xAA); // just past the block: never read
    // Set to mode 0 beforehand, so the check after the read shows that the block read itself
    // switched the mode to 1 and left it there.
    Protocol.SetMemMode(0);

    EXPECT_TRUE(v.Raw.Execute());
    EXPECT_EQ(rawObserver.Count(), 1);
    EXPECT_EQ(Protocol.GetMemMode(), 1);
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 99u);
    for (uint16_t i = 0; i < 99; ++i)
        EXPECT_EQ(requests[i], std::make_pair(uint8_t(0x81), i));
    // GetData spans 128 bytes. Only the first 99 come from the link, and the rest stay 0.
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(v.Raw.GetData()[i], i < 99 ? i + 1 : 0) << i;

    TBiDirDataAsByte version;
    version.SetProtocol(&Protocol);
    version.SetAddress(0x61);
    Sim.SetRam(0x61, 0x21);
    Sim.ClearLog();
    // The RAM item sends its own command 0x80 for address 0x61 rather than relying on the mode the
    // block read left. Its text is the byte in hex with a $ prefix.
    version.Execute();
    EXPECT_EQ(Requests(), (std::vector<std::pair<uint8_t, uint16_t>>{{0x80, 0x61}}));
    EXPECT_EQ(version.GetAsText(), "$21");
}

TEST_F(StaticDiag, FailedBlockReadKeepsTheBytesReadAndDoesNotNotify)
{
    StaticValues v(&Protocol);
    CodeRecorder rawObserver;
    v.Raw.Attach(&rawObserver);
    // The first read fills all 99 bytes with 0x11. The second read, with 0x22 in the EEPROM, fails
    // partway through.
    Sim.SetEepromBytes(0, std::vector<uint8_t>(99, 0x11));
    v.Raw.Execute();
    rawObserver.Clear();

    Sim.SetEepromBytes(0, std::vector<uint8_t>(99, 0x22));
    Protocol.RetryCount = 1;
    // The fiftieth request is answered with a wrong checksum, and with RetryCount at 1 the read
    // throws.
    Sim.SetFaultScript({{50, TSimFault::WrongChecksum}});
    EXPECT_THROW(v.Raw.Execute(), ESerialBiDirError);
    EXPECT_EQ(rawObserver.Count(), 0);
    // Bytes 0 to 48 already hold the new 0x22 while the rest keep 0x11, so bytes read before the
    // failure stay in the buffer, and no notification is sent.
    for (int i = 0; i < 99; ++i)
        EXPECT_EQ(v.Raw.GetData()[i], i < 49 ? 0x22 : 0x11) << i;
}

TEST(RawDiag, WithoutProtocolReadsNothingAndStillNotifies)
{
    TRawDiag raw;
    CodeRecorder observer;
    raw.Attach(&observer);
    // Without a protocol, Execute still reports success and notifies, leaving every byte of the
    // buffer at 0.
    EXPECT_TRUE(raw.Execute());
    EXPECT_EQ(observer.Count(), 1);
    for (uint8_t b : raw.GetData())
        EXPECT_EQ(b, 0);
}
