/*
 * Checks HexToInt on prefixed, unprefixed, empty and full-width inputs, and checks that
 * WriteWordBE writes exactly two bytes in big-endian order.
 */
#include "core/uUtilities.h"
#include <gtest/gtest.h>

TEST(Utilities, HexToInt)
{
    // A leading $ is optional and case does not matter. An empty string or a lone $ gives 0, and
    // FFFFFFFF wraps to -1 in 32 bits.
    const struct {
        const char* Text;
        int32_t Value;
    } cases[] = {
        {"$1A", 26},
        {"ff", 255},
        {"$", 0},
        {"7FFF", 32767},
        {"", 0},
        {"$0000FFFF", 65535},
        {"7fffffff", 0x7fffffff},
        {"FFFFFFFF", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(HexToInt(QString::fromLatin1(c.Text)), c.Value);
    }
}

TEST(Utilities, WriteWordBEPutsTheHighByteFirst)
{
    // The third byte is a sentinel that proves only two bytes are written.
    uint8_t bytes[3] = {0, 0, 0x77};
    WriteWordBE(0x1234, bytes);
    EXPECT_EQ(bytes[0], 0x12);
    EXPECT_EQ(bytes[1], 0x34);
    EXPECT_EQ(bytes[2], 0x77);
}
