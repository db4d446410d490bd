// The simulator's image-file language on its own (SimImage.h): text in, the encoder's memories
// and checksum mode out, no pty and no serving thread. Three named tables: valid images with the
// bytes they set, includes among them, and malformed ones with their exact messages.

#include "EncoderSim.h"
#include "SimImage.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using TBytes = std::vector<std::uint8_t>;

// Keeps its final slash, so an image name is appended directly.
const std::string ImageDir = std::string(KIV_SOURCE_DIR) + "/tools/encoder-sim/images/";

enum class TMemory { Ram, Eeprom };

// A run of bytes starting at one address in one memory; ExpectImage writes each run into a blank
// image to build the expected one.
struct TBytesAt {
    TMemory Memory;
    std::uint16_t Address;
    TBytes Bytes;
};

// A folder of image files for the includes, made once; "{dir}" in a case stands for it.
const std::string& IncludeDir()
{
    // Static, so the folder and its files last until the program ends and every case of every
    // suite can include from it.
    static QTemporaryDir Dir;
    // The lambda runs once, on the first call, and writes all the include files together.
    static const std::string Path = [] {
        const std::string P = Dir.path().toStdString();
        // A subfolder, so relative includes can be resolved against the including file's folder
        // rather than the base folder.
        std::filesystem::create_directory(P + "/sub");
        auto Write = [&](const std::string& Name, const std::string& Text) {
            std::ofstream(P + "/" + Name, std::ios::binary) << Text;
        };
        Write("base.txt", "ram 0 11\nchecksum plain\n");
        // ../base.txt resolves from sub/, so this file gets base.txt's RAM byte 0 and plain
        // checksum, then sets RAM byte 1.
        Write("sub/child.txt", "include ../base.txt   # relative to sub/\nram 1 22\n");
        Write("sub/bad.txt", "# a bad byte two lines down\n\nram 0 zz\n");
        Write("sub/missing.txt", "include nothere.txt\n");
        // Sets EEPROM byte 0 before failing; ErrorKeepsWhatTheLinesBeforeMade checks that this
        // byte survives in the partial image.
        Write("sub/partial.txt", "eeprom 0 33\nram 0 zz\n");
        // Includes itself; the parser reports this through its nesting limit, as IncludeLoop
        // expects.
        Write("loop.txt", "include loop.txt\n");
        // A chain c1 -> c2 -> ... -> c9, each file setting RAM byte i to i first.
        for (int i = 1; i <= 9; ++i)
            Write("c" + std::to_string(i) + ".txt",
                  "ram " + std::to_string(i) + " 0" + std::to_string(i) + "\n"
                      + (i < 9 ? "include c" + std::to_string(i + 1) + ".txt\n" : ""));
        // Returned without a final slash; cases add "/" themselves.
        return P;
    }();
    return Path;
}

std::string WithDir(std::string Text)
{
    // Replaces each "{dir}" (5 characters) with the include folder, in case texts and expected
    // messages alike.
    for (std::size_t At; (At = Text.find("{dir}")) != std::string::npos;)
        Text.replace(At, 5, IncludeDir());
    return Text;
}

::testing::AssertionResult SameMemory(const char* Name, const TBytes& Got, const TBytes& Want)
{
    // Compares sizes first, so std::mismatch never runs past the end of Want.
    if (Got.size() != Want.size())
        return ::testing::AssertionFailure() << Name << " has " << Got.size() << " bytes, not " << Want.size();
    // G and W point at the first differing pair, or G is Got.end() when the contents match.
    const auto [G, W] = std::mismatch(Got.begin(), Got.end(), Want.begin());
    if (G == Got.end())
        return ::testing::AssertionSuccess();
    std::ostringstream Out;
    // The offset and both bytes in hexadecimal, e.g. RAM 0x10 holding 0x99 where 0x00 was expected
    // prints "RAM differs first at 0x10: 0x99 instead of 0x0".
    Out << Name << " differs first at 0x" << std::hex << (G - Got.begin()) << ": 0x" << int(*G) << " instead of 0x"
        << int(*W);
    return ::testing::AssertionFailure() << Out.str();
}

void ExpectImage(const TSimImage& Got, const std::vector<TBytesAt>& Bytes, TSimChecksumMode Checksum)
{
    // A default image is blank, so only the listed runs differ from blank in Want.
    TSimImage Want; // blank, then the expected bytes
    for (const TBytesAt& B : Bytes) {
        auto& Memory = B.Memory == TMemory::Ram ? Want.Ram : Want.Eeprom;
        // Each run must fit in its memory; the cases keep within the 0x10000 bytes that
        // FillWholeEeprom fills.
        std::copy(B.Bytes.begin(), B.Bytes.end(), Memory.begin() + B.Address);
    }
    EXPECT_TRUE(SameMemory("RAM", Got.Ram, Want.Ram));
    EXPECT_TRUE(SameMemory("EEPROM", Got.Eeprom, Want.Eeprom));
    // The checksum mode is compared too, so a case's last checksum directive decides it, even one
    // made inside an included file.
    EXPECT_EQ(Got.Checksum, Checksum);
}

template <class TCase> std::string CaseName(const ::testing::TestParamInfo<TCase>& Info)
{
    // Gives each instance its case name; googletest accepts only letters, digits and underscores
    // there, which the names below keep to.
    return Info.param.Name;
}

// --- valid images ------------------------------------------------------------------------------

// An image and the bytes it sets; every other byte stays blank (RAM 00, EEPROM ff).
struct TValidCase {
    const char* Name;
    std::string Text;
    std::vector<TBytesAt> Bytes;
    // Chained is expected when a case sets no mode, so a blank image's mode is taken as chained.
    TSimChecksumMode Checksum = TSimChecksumMode::Chained;
};
// A failing case prints its name, not its bytes.
void PrintTo(const TValidCase& c, std::ostream* os)
{
    *os << c.Name;
}

// All numbers are hexadecimal: "fill eeprom 0 10000 00" fills all 0x10000 bytes, and in
// LaterLinesWin RAM 5 and 6 get 01 and 02, then 03 at 6, then the fill sets 5 to 09, leaving 09
// 03.
const TValidCase ValidCases[] = {
    {"EmptyText", "", {}},
    {"CommentsAndBlankLines", "# a comment\n\n   \t\n# ram 0 ff\n", {}},
    {"RamBytes", "ram 0x20 01 0x02\n", {{TMemory::Ram, 0x20, {0x01, 0x02}}}},
    {"EepromBytes", "eeprom 70 33 2b 6a 02\n", {{TMemory::Eeprom, 0x70, {0x33, 0x2B, 0x6A, 0x02}}}},
    {"CommentEndsTheLine", "ram 10 01# 02 03\nram 11 04 # 05\n", {{TMemory::Ram, 0x10, {0x01, 0x04}}}},
    {"UpperCaseDigitsAndPrefix", "ram 0XAB CD 0Xef\n", {{TMemory::Ram, 0xAB, {0xCD, 0xEF}}}},
    {"EightDigitNumber", "ram 0000fffe 0000000a 0b\n", {{TMemory::Ram, 0xFFFE, {0x0A, 0x0B}}}},
    {"LastByteOfEeprom", "eeprom ffff 7\n", {{TMemory::Eeprom, 0xFFFF, {0x07}}}},
    {"WindowsLineEnds", "ram 1 02\r\nram 2 03\r\n", {{TMemory::Ram, 1, {0x02, 0x03}}}},
    {"TabsAndNoFinalLineEnd", "\teeprom\t5\t0a", {{TMemory::Eeprom, 5, {0x0A}}}},
    {"FillRam", "fill ram 30 3 ab\n", {{TMemory::Ram, 0x30, {0xAB, 0xAB, 0xAB}}}},
    {"FillWholeEeprom", "fill eeprom 0 10000 00\n", {{TMemory::Eeprom, 0, TBytes(0x10000, 0x00)}}},
    {"FillNothing", "fill ram 0 0 ff\n", {}},
    {"LaterLinesWin", "ram 5 01 02\nram 6 03\nfill ram 5 1 09\n", {{TMemory::Ram, 5, {0x09, 0x03}}}},
    {"ChecksumPlain", "checksum plain\n", {}, TSimChecksumMode::Plain},
    {"ChecksumWrong", "checksum wrong\n", {}, TSimChecksumMode::Wrong},
    {"ChecksumChainedAgain", "checksum wrong\nchecksum chained\n", {}, TSimChecksumMode::Chained},
    // Includes: relative ones from the base folder, which the cases give without a final slash.
    {"Include", "include base.txt\n", {{TMemory::Ram, 0, {0x11}}}, TSimChecksumMode::Plain},
    {"IncludeRelativeToTheIncludedFile",
     "include sub/child.txt\n",
     {{TMemory::Ram, 0, {0x11, 0x22}}},
     TSimChecksumMode::Plain},
    {"IncludeAbsolute", "include {dir}/base.txt\n", {{TMemory::Ram, 0, {0x11}}}, TSimChecksumMode::Plain},
    {"IncludeThenOverride",
     "ram 0 99 98\ninclude base.txt\nram 2 97\nchecksum chained\n",
     {{TMemory::Ram, 0, {0x11, 0x98, 0x97}}}},
    {"IncludesEightDeep", "include c2.txt\n", {{TMemory::Ram, 2, {0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09}}}},
};

class SimImageValid : public ::testing::TestWithParam<TValidCase> {};

TEST_P(SimImageValid, SetsItsBytesAndNothingElse)
{
    const TValidCase& C = GetParam();
    // Every case is parsed under the name "test.txt" with the include folder as base, so relative
    // includes find the files written by IncludeDir.
    ExpectImage(ParseSimImage(WithDir(C.Text), "test.txt", IncludeDir()), C.Bytes, C.Checksum);
}

INSTANTIATE_TEST_SUITE_P(Cases, SimImageValid, ::testing::ValuesIn(ValidCases), CaseName<TValidCase>);

// --- malformed images ----------------------------------------------------------------------------

// Parsed as "test.txt" with the include folder as base; the message must be exactly this.
struct TErrorCase {
    const char* Name;
    std::string Text;
    std::string Message;
};
// A failing case prints its name, not its bytes.
void PrintTo(const TErrorCase& c, std::ostream* os)
{
    *os << c.Name;
}

// Messages are compared in full after the same "{dir}" replacement as the texts; each case shows
// the check that triggers first.
const TErrorCase ErrorCases[] = {
    {"RamWithoutBytes", "ram 0x20\n", "test.txt:1: expected: ram ADDRESS BYTE..."},
    {"EepromWithoutBytes", "eeprom 5\n", "test.txt:1: expected: eeprom ADDRESS BYTE..."},
    {"LineNumberCountsEveryLine", "ram 0 00\n\n# comment\nram 0 zz\n", "test.txt:4: bad hexadecimal byte 'zz'"},
    {"BadAddress", "ram zz 00\n", "test.txt:1: bad hexadecimal address 'zz'"},
    {"PrefixWithoutDigits", "ram 0x 00\n", "test.txt:1: bad hexadecimal address '0x'"},
    {"NineDigits", "ram 000000001 00\n", "test.txt:1: bad hexadecimal address '000000001'"},
    {"NegativeNumber", "ram 1 -1\n", "test.txt:1: bad hexadecimal byte '-1'"},
    {"ByteOutOfRange", "ram 0x20 100\n", "test.txt:1: byte '100' out of range"},
    {"AddressOutOfRange", "eeprom 10000 00\n", "test.txt:1: address '10000' out of range"},
    {"BytesPastTheEnd", "eeprom fffe 1 2 3\n", "test.txt:1: bytes run past the end of eeprom"},
    {"UnknownDirective", "rom 0 00\n", "test.txt:1: unknown directive 'rom'"},
    {"DirectivesAreLowerCase", "RAM 0 00\n", "test.txt:1: unknown directive 'RAM'"},
    {"FillTooShort", "fill ram 0 10\n", "test.txt:1: expected: fill ram|eeprom START COUNT BYTE"},
    {"FillTooLong", "fill ram 0 10 00 00\n", "test.txt:1: expected: fill ram|eeprom START COUNT BYTE"},
    {"FillUnknownMemory", "fill rom zz 1 00\n", "test.txt:1: unknown memory 'rom' (ram or eeprom)"},
    {"FillCountOutOfRange", "fill ram 0 10001 00\n", "test.txt:1: count '10001' out of range"},
    {"FillPastTheEnd", "fill ram fff0 20 00\n", "test.txt:1: fill runs past the end of ram"},
    {"ChecksumWithoutMode", "checksum\n", "test.txt:1: expected: checksum chained|plain|wrong"},
    {"ChecksumUnknownMode", "checksum odd\n", "test.txt:1: unknown checksum 'odd' (chained, plain or wrong)"},
    {"IncludeWithoutFile", "include\n", "test.txt:1: expected: include FILE"},
    {"IncludeTwoFiles", "include a.txt b.txt\n", "test.txt:1: expected: include FILE"},
    {"IncludeMissing", "# first\ninclude nothere.txt\n", "test.txt:2: Cannot read image file {dir}/nothere.txt"},
    {"IncludeMissingAbsolute", "include /nonexistent/image.txt\n",
     "test.txt:1: Cannot read image file /nonexistent/image.txt"},
    // An error inside an included file names that file and its line.
    {"ErrorInIncludedFile", "include sub/bad.txt\n", "{dir}/sub/bad.txt:3: bad hexadecimal byte 'zz'"},
    {"MissingIncludeOfIncludedFile", "include sub/missing.txt\n",
     "{dir}/sub/missing.txt:1: Cannot read image file {dir}/sub/nothere.txt"},
    {"IncludesNineDeep", "include c1.txt\n", "{dir}/c8.txt:2: includes nested too deeply"},
    {"IncludeLoop", "include loop.txt\n", "{dir}/loop.txt:1: includes nested too deeply"},
};

class SimImageError : public ::testing::TestWithParam<TErrorCase> {};

// Only ESimImageError is caught, so any other exception escapes and fails the case as unexpected.
TEST_P(SimImageError, NamesFileAndLine)
{
    const TErrorCase& C = GetParam();
    try {
        ParseSimImage(WithDir(C.Text), "test.txt", IncludeDir());
        // Reached only when parsing succeeded, which an error case must not.
        ADD_FAILURE() << "accepted";
    } catch (const ESimImageError& E) {
        EXPECT_EQ(std::string(E.what()), WithDir(C.Message));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SimImageError, ::testing::ValuesIn(ErrorCases), CaseName<TErrorCase>);

// --- the rest of the interface -------------------------------------------------------------------

TEST(SimImage, ErrorKeepsWhatTheLinesBeforeMade)
{
    try {
        // RAM 0 = 11 and plain are set, then partial.txt sets EEPROM 0 = 33 and fails on its
        // second line, so "ram 3 33" is never applied.
        ParseSimImage("ram 0 11\nchecksum plain\ninclude sub/partial.txt\nram 3 33\n", "test.txt", IncludeDir());
        FAIL() << "accepted";
    } catch (const ESimImageError& E) {
        // The partial image holds everything applied before the failing line, including the
        // included file's earlier line and the checksum mode.
        ExpectImage(E.Partial(), {{TMemory::Ram, 0, {0x11}}, {TMemory::Eeprom, 0, {0x33}}}, TSimChecksumMode::Plain);
    }
}

TEST(SimImage, ReadsAFileWithIncludesFromItsFolder)
{
    // ReadSimImage resolves includes from the file's own folder, so child.txt's ../base.txt is
    // found with no base folder passed.
    ExpectImage(ReadSimImage(IncludeDir() + "/sub/child.txt"), {{TMemory::Ram, 0, {0x11, 0x22}}},
                TSimChecksumMode::Plain);
    try {
        ReadSimImage(IncludeDir() + "/sub/bad.txt");
        ADD_FAILURE() << "accepted";
    } catch (const ESimImageError& E) {
        // The message names the file by the path it was read from.
        EXPECT_EQ(std::string(E.what()), IncludeDir() + "/sub/bad.txt:3: bad hexadecimal byte 'zz'");
    }
}

TEST(SimImage, UnreadableFileIsNoImageError)
{
    // A top-level file that cannot be read yields no partial image, so it is reported as a plain
    // runtime_error.
    try {
        ReadSimImage("/nonexistent/image.txt");
        FAIL() << "accepted";
    } catch (const ESimImageError&) {
        FAIL() << "an unreadable file has no partial image";
    } catch (const std::runtime_error& E) {
        EXPECT_EQ(std::string(E.what()), "Cannot read image file /nonexistent/image.txt");
    }
}

TEST(SimImage, ShippedImagesParse)
{
    int Count = 0;
    // Only .txt files in the folder are counted as images; at least six must be there, and all of
    // them must parse.
    for (const auto& Entry : std::filesystem::directory_iterator(ImageDir)) {
        if (Entry.path().extension() != ".txt")
            continue;
        ++Count;
        EXPECT_NO_THROW(ReadSimImage(Entry.path().string())) << Entry.path();
    }
    EXPECT_GE(Count, 6);
    const TSimImage Plain = ReadSimImage(ImageDir + "plain.txt");
    EXPECT_EQ(Plain.Checksum, TSimChecksumMode::Plain);
    // plain.txt shows that an include brings in another image's EEPROM as well as its own checksum
    // directive.
    EXPECT_EQ(Plain.Eeprom[0x04], 0x0E); // 14 faults, from the healthy image it includes
    EXPECT_EQ(ReadSimImage(ImageDir + "sw31.txt").Ram[0x61], 0x31);
}

// The simulator applies what the parser made, a malformed image's lines before the error included;
// a file it cannot read leaves it as it was.
TEST(SimImage, SimulatorAppliesTheParsedImage)
{
    TEncoderSim Sim;
    Sim.SetRam(0x10, 0x99);
    Sim.SetChecksumMode(TSimChecksumMode::Wrong);
    EXPECT_THROW(Sim.LoadImageText("ram 0 11\nchecksum plain\nram 1 zz\n", "test.txt"), std::runtime_error);
    EXPECT_EQ(Sim.RamBytes(0, 2), (TBytes{0x11, 0x00}));
    // The image starts blank, so a byte that no line sets is reset, even one set before the load.
    EXPECT_EQ(Sim.Ram(0x10), 0x00);
    EXPECT_EQ(Sim.Eeprom(0), 0xFF);
    EXPECT_EQ(Sim.ChecksumMode(), TSimChecksumMode::Plain);

    Sim.SetRam(0x10, 0x99);
    // An unreadable file throws before anything is applied: the 0x99 and the plain checksum stay.
    EXPECT_THROW(Sim.LoadImage("/nonexistent/image.txt"), std::runtime_error);
    EXPECT_EQ(Sim.Ram(0x10), 0x99);
    EXPECT_EQ(Sim.ChecksumMode(), TSimChecksumMode::Plain);

    TSimImage Image;
    Image.Eeprom[0x1234] = 0x56;
    Image.Checksum = TSimChecksumMode::Wrong;
    // SetImage replaces everything, so RAM 0x10 returns to blank 00 and the checksum mode comes
    // from the image.
    Sim.SetImage(Image);
    EXPECT_EQ(Sim.Eeprom(0x1234), 0x56);
    EXPECT_EQ(Sim.Ram(0x10), 0x00);
    EXPECT_EQ(Sim.ChecksumMode(), TSimChecksumMode::Wrong);
    Image.Ram.resize(10);
    // A RAM of the wrong size is rejected with std::invalid_argument rather than applied.
    EXPECT_THROW(Sim.SetImage(Image), std::invalid_argument);
}

} // namespace
