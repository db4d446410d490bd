/*
 * Checks Windows-1252 conversion in both directions. Every byte value decodes to one character and
 * encodes back to itself. Listed characters map to fixed single bytes both ways. Each character
 * the code page cannot hold becomes one question mark, and CanEncode then reports false.
 */
#include "platform/Win1252.h"
#include <gtest/gtest.h>

TEST(Win1252, EveryByteSurvivesDecodeAndEncode)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = Win1252::Decode(all);
    // A size of 256 means each byte became exactly one character, so no byte was dropped or turned
    // into a pair.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(Win1252::Encode(text), all);
    EXPECT_TRUE(Win1252::CanEncode(text));
}

TEST(Win1252, KnownCharactersAreSingleBytes)
{
    const struct {
        const char* Name;
        QString Text;
        QByteArray Bytes;
    } cases[] = {
        {"degree sign", QStringLiteral("25 °C"),
         QByteArray("25 \xB0"
                    "C")},
        {"Latin-1 letters", QStringLiteral("åäöÅÄÖé"), QByteArray("\xE5\xE4\xF6\xC5\xC4\xD6\xE9")},
        {"0x80 to 0x8E", QStringLiteral("€‚ƒ„…†‡ˆ‰Š‹ŒŽ"),
         QByteArray("\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E")},
        {"0x91 to 0x9F", QStringLiteral("‘’“”•–—˜™š›œžŸ"),
         QByteArray("\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Win1252::Encode(c.Text), c.Bytes);
        EXPECT_EQ(Win1252::Decode(c.Bytes), c.Text);
    }
}

TEST(Win1252, UnmappableCharactersBecomeOneQuestionMarkEach)
{
    // Greek omega, a Cyrillic letter, and one character outside the basic plane.
    const QString text = QStringLiteral("a\u03A9b\u0416c") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("d");
    // The character outside the basic plane takes two UTF-16 units yet yields a single ?, so
    // Encode works per code point, not per unit.
    EXPECT_EQ(Win1252::Encode(text), QByteArray("a?b?c?d"));
    EXPECT_FALSE(Win1252::CanEncode(text));
}
