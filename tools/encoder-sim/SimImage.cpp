/*
 * Turns image text into a TSimImage, starting from a blank encoder and writing each directive
 * straight into it. ParseSimImage and ReadSimImage both go through Parse. Parse runs ApplyImage at
 * depth 0 and turns any std::runtime_error into an ESimImageError that carries whatever the
 * earlier lines had already written. ApplyImage strips comments, splits each line into words and
 * dispatches on the first word. For include it calls itself with the included file's folder as
 * base and one more level of depth.
 */
#include "SimImage.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>

namespace {

// The top text runs at depth 0, so includes may chain eight files deep, at depths 1 to 8. An
// include line at depth 8 is refused, which also stops a file that includes itself.
constexpr int MaxIncludeDepth = 8;

std::string ReadTextFile(const std::string& FileName)
{
    // Binary mode keeps the bytes as they are. A '\r' left by CRLF line ends is whitespace to the
    // word splitter below, so it never reaches a token.
    std::ifstream In(FileName, std::ios::binary);
    if (!In)
        throw std::runtime_error("Cannot read image file " + FileName);
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

std::string DirOf(const std::string& FileName)
{
    // "images/base.txt" gives "images/", keeping the slash so a name can be appended directly.
    // "base.txt" gives "", which means the working folder.
    const auto Slash = FileName.rfind('/');
    return Slash == std::string::npos ? std::string() : FileName.substr(0, Slash + 1);
}

// Applies the lines of one image text to Image in order; a line's error names SourceName and the
// line, an included file's error its own file and line.
void ApplyImage(TSimImage& Image, const std::string& Text, const std::string& SourceName, const std::string& BaseDir,
                int Depth)
{
    std::istringstream Lines(Text);
    std::string Line;
    int LineNo = 0;
    while (std::getline(Lines, Line)) {
        ++LineNo;
        auto Error = [&](const std::string& What) {
            return std::runtime_error(SourceName + ":" + std::to_string(LineNo) + ": " + What);
        };
        // Everything from the first '#' on is dropped. With no '#', find returns npos and substr
        // keeps the whole line.
        Line = Line.substr(0, Line.find('#'));
        std::istringstream Words(Line);
        std::vector<std::string> Tokens;
        for (std::string W; Words >> W;)
            Tokens.push_back(W);
        if (Tokens.empty())
            continue;

        // Accepts one to eight hex digits after an optional 0x or 0X, so "0x1F" and "1f" are both
        // 31. A bare "0x" keeps its 'x' and fails the digit check.
        auto Number = [&](const std::string& Token, unsigned long Max, const char* What) {
            std::string Digits = Token;
            if (Digits.size() > 2 && Digits[0] == '0' && (Digits[1] == 'x' || Digits[1] == 'X'))
                Digits = Digits.substr(2);
            if (Digits.empty() || Digits.size() > 8
                || Digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                throw Error(std::string("bad hexadecimal ") + What + " '" + Token + "'");
            // Eight hex digits at most, so the value always fits the unsigned long before it is
            // checked against Max.
            const unsigned long Value = std::stoul(Digits, nullptr, 16);
            if (Value > Max)
                throw Error(std::string(What) + " '" + Token + "' out of range");
            return Value;
        };
        auto MemoryNamed = [&](const std::string& Name) -> std::vector<std::uint8_t>& {
            if (Name == "ram")
                return Image.Ram;
            if (Name == "eeprom")
                return Image.Eeprom;
            throw Error("unknown memory '" + Name + "' (ram or eeprom)");
        };

        const std::string& Keyword = Tokens[0];
        if (Keyword == "ram" || Keyword == "eeprom") {
            if (Tokens.size() < 3)
                throw Error("expected: " + Keyword + " ADDRESS BYTE...");
            auto& Memory = MemoryNamed(Keyword);
            const unsigned long Address = Number(Tokens[1], 0xFFFF, "address");
            // The address plus the byte count may reach 0x10000 but not pass it. "ram FFFE 01 02"
            // ends exactly at the top and is accepted; a third byte is refused.
            if (Address + (Tokens.size() - 2) > SimMemorySize)
                throw Error("bytes run past the end of " + Keyword);
            for (std::size_t i = 2; i < Tokens.size(); ++i)
                Memory[Address + i - 2] = static_cast<std::uint8_t>(Number(Tokens[i], 0xFF, "byte"));
        } else if (Keyword == "fill") {
            if (Tokens.size() != 5)
                throw Error("expected: fill ram|eeprom START COUNT BYTE");
            auto& Memory = MemoryNamed(Tokens[1]);
            const unsigned long Start = Number(Tokens[2], 0xFFFF, "address");
            // Count may be the whole 0x10000, so "fill ram 0 10000 00" clears all of RAM. A count
            // of 0 passes the checks and writes nothing.
            const unsigned long Count = Number(Tokens[3], SimMemorySize, "count");
            const auto Value = static_cast<std::uint8_t>(Number(Tokens[4], 0xFF, "byte"));
            if (Start + Count > SimMemorySize)
                throw Error("fill runs past the end of " + Tokens[1]);
            std::fill_n(Memory.begin() + static_cast<long>(Start), Count, Value);
        } else if (Keyword == "checksum") {
            if (Tokens.size() != 2)
                throw Error("expected: checksum chained|plain|wrong");
            if (Tokens[1] == "chained")
                Image.Checksum = TSimChecksumMode::Chained;
            else if (Tokens[1] == "plain")
                Image.Checksum = TSimChecksumMode::Plain;
            else if (Tokens[1] == "wrong")
                Image.Checksum = TSimChecksumMode::Wrong;
            else
                throw Error("unknown checksum '" + Tokens[1] + "' (chained, plain or wrong)");
        } else if (Keyword == "include") {
            if (Tokens.size() != 2)
                throw Error("expected: include FILE");
            if (Depth >= MaxIncludeDepth)
                throw Error("includes nested too deeply");
            // A leading '/' marks an absolute path; anything else is joined to the including
            // file's folder.
            const std::string File = Tokens[1][0] == '/' ? Tokens[1] : BaseDir + Tokens[1];
            std::string Included;
            // Only a read failure is caught here and given this line's file and number. Errors
            // raised inside the included text already name that file and pass through unchanged.
            try {
                Included = ReadTextFile(File);
            } catch (const std::runtime_error& E) {
                throw Error(E.what());
            }
            ApplyImage(Image, Included, File, DirOf(File), Depth + 1);
        } else {
            throw Error("unknown directive '" + Keyword + "'");
        }
    }
}

TSimImage Parse(const std::string& Text, const std::string& SourceName, const std::string& BaseDir)
{
    TSimImage Image;
    try {
        ApplyImage(Image, Text, SourceName, BaseDir, 0);
    } catch (const std::runtime_error& E) {
        // The image is moved into the exception, so the caller can still inspect what the lines
        // before the failing one produced.
        throw ESimImageError(E.what(), std::move(Image));
    }
    return Image;
}

} // namespace

ESimImageError::ESimImageError(const std::string& Message, TSimImage Partial)
    : std::runtime_error(Message), PartialImage(std::make_shared<const TSimImage>(std::move(Partial)))
{}

TSimImage ParseSimImage(const std::string& Text, const std::string& SourceName, const std::string& BaseDir)
{
    // Adds a missing trailing '/' so relative includes join correctly; an empty BaseDir stays
    // empty and means the working folder.
    return Parse(Text, SourceName, BaseDir.empty() || BaseDir.back() == '/' ? BaseDir : BaseDir + '/');
}

TSimImage ReadSimImage(const std::string& FileName)
{
    // The file is read before Parse runs, so an unreadable top file throws a plain
    // std::runtime_error instead of ESimImageError.
    return Parse(ReadTextFile(FileName), FileName, DirOf(FileName));
}
