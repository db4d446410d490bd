/*
 * Checks the three raw-value converters: temperature as one signed byte, frequency as one byte
 * counting 500 Hz steps, and operating time as three bytes in either byte order.
 */
#include "model/uFreq.h"
#include "model/uOpTime.h"
#include "model/uTemp.h"
#include <gtest/gtest.h>

TEST(Converters, TemperatureIsOneSignedByte)
{
    // Two's complement: 0xF6 is 246, and 246 - 256 gives -10.
    const struct {
        const char* Name;
        uint8_t Raw;
        int32_t Value;
    } cases[] = {
        {"zero", 0x00, 0},       {"highest", 0x7F, 127},        {"lowest", 0x80, -128},
        {"minus one", 0xFF, -1}, {"below freezing", 0xF6, -10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTemp fromRaw;
        fromRaw.SetRaw(c.Raw);
        EXPECT_EQ(fromRaw.Value(), c.Value);
        TTemp fromValue;
        fromValue.SetValue(c.Value);
        EXPECT_EQ(fromValue.GetRaw(), c.Raw);
    }
}

// The value is raw times 500, so 0xFF gives 255 * 500 = 127500.
TEST(Converters, FrequencyIsStepsOf500Hertz)
{
    const struct {
        const char* Name;
        uint8_t Raw;
        int32_t Value;
    } cases[] = {
        {"zero", 0x00, 0},
        {"three steps", 0x03, 1500},
        {"highest", 0xFF, 127500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFreq f;
        f.SetRaw(c.Raw);
        EXPECT_EQ(f.Value(), c.Value);
    }
    TFreq f;
    // 1234 / 500 is 2.468, which becomes raw 2, while Value() still reports the 1234 that was set.
    f.SetValue(1234); // truncated toward zero
    EXPECT_EQ(f.GetRaw(), 2);
    EXPECT_EQ(f.Value(), 1234);
}

TEST(Converters, OperatingTimeInBothByteOrders)
{
    // Most significant first gives 0x010203 = 66051; least significant first gives 0x030201 =
    // 197121.
    const uint8_t bytes[3] = {0x01, 0x02, 0x03};
    TOpTime msbFirst;
    msbFirst.SetBytes(bytes);
    EXPECT_EQ(msbFirst.Value(), 66051);
    TOpTime lsbFirst;
    lsbFirst.SetLsbFirst(true);
    lsbFirst.SetBytes(bytes);
    EXPECT_EQ(lsbFirst.Value(), 197121);

    msbFirst.SetValue(0x123456);
    EXPECT_EQ(msbFirst.GetBytes(), (TOpTime::TBytes{0x12, 0x34, 0x56}));
    lsbFirst.SetValue(0x123456);
    EXPECT_EQ(lsbFirst.GetBytes(), (TOpTime::TBytes{0x56, 0x34, 0x12}));

    // All bytes 0xFF decode as 16777215 with no special handling.
    const uint8_t erased[3] = {0xFF, 0xFF, 0xFF};
    msbFirst.SetBytes(erased);
    EXPECT_EQ(msbFirst.Value(), 0xFFFFFF);
}
