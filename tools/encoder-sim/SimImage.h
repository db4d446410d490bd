#pragma once

// The simulator's image-file language (images/README.md): text in, the encoder it describes out.
// No pty, no thread, no simulator: TEncoderSim applies what this parses.
//
//     # comment (anywhere on a line)
//     ram    ADDRESS BYTE...            consecutive bytes from ADDRESS
//     eeprom ADDRESS BYTE...
//     fill   ram|eeprom START COUNT BYTE
//     checksum chained|plain|wrong      how the encoder forms its answer checksum
//     include FILE                      another image, relative to this file's folder
//
// Every number is hexadecimal, a 0x prefix optional. Includes nest at most eight deep.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// How the simulator forms the checksum byte of its responses.
//   Chained: request checksum (sum of the request bytes before any checksum byte) + sum of the
//            response bytes before the checksum.
//   Plain:   sum of the response bytes before the checksum only.
//   Wrong:   a value that matches neither of the two.
enum class TSimChecksumMode { Chained, Plain, Wrong };

// Each of the encoder's two memories has 64 KiB.
inline constexpr std::size_t SimMemorySize = 0x10000;

// A whole encoder as an image describes it. A default one is a blank part: RAM all 00, EEPROM
// all ff, chained checksum, which is where every image starts.
struct TSimImage {
    std::vector<std::uint8_t> Ram = std::vector<std::uint8_t>(SimMemorySize, 0x00);
    std::vector<std::uint8_t> Eeprom = std::vector<std::uint8_t>(SimMemorySize, 0xFF);
    TSimChecksumMode Checksum = TSimChecksumMode::Chained;
};

// A malformed line, or an include that cannot be read. The message names the file (or the
// source name of image text) and the line, "healthy.txt:12: bad hexadecimal byte 'zz'"; the
// image holds what the lines before it made (a line is applied byte by byte as it is read).
class ESimImageError : public std::runtime_error {
public:
    ESimImageError(const std::string& Message, TSimImage Partial);
    const TSimImage& Partial() const { return *PartialImage; }

private:
    std::shared_ptr<const TSimImage> PartialImage; // shared: an exception must copy cheaply
};

// The encoder that image text describes, starting from a blank one. Relative includes are taken
// from BaseDir ('/' added when missing; empty: the working folder). Throws ESimImageError.
TSimImage ParseSimImage(const std::string& Text, const std::string& SourceName = "image",
                        const std::string& BaseDir = std::string());

// The same for an image file, whose includes are relative to its own folder. A file that cannot
// be read throws a plain std::runtime_error ("Cannot read image file NAME"): nothing was parsed.
TSimImage ReadSimImage(const std::string& FileName);
