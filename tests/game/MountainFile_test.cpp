// The mountain file's frame: what each bad header reports, and the writer read back.
#include "game/MountainFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/Error.h"
#include "core/Utility.h"
#include "support/TestEnvironment.h"

namespace {

using TestEnvironment::TempDir;

// An accepted header gives the empty string, so good and bad files can share one table of cases.
std::string HeaderMessage(const std::string& bytes) {
    TempDir dir;
    dir.Write("m.qvt", bytes);
    Utility::FilePtr file(fopen(dir.File("m.qvt").c_str(), "rb"));
    try {
        MountainFile::ReadHeader(file.get(), "m.qvt");
    } catch (const Error& error) {
        return error.Message();
    }
    return "";
}

std::string Word(uint32_t value) {
    std::string bytes;
    // The lowest byte comes first, whatever the machine's own order: 12 becomes 0C 00 00 00.
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

TEST(MountainFile, BadHeadersSayWhatIsWrongWithTheFile) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    // The signature is judged before the version, so a wrong one is reported even with a version
    // of 12, and so is a file that ends within the header. The version has to be exactly 12. The
    // -3 is stored as 0xFFFFFFFD and must be read as a signed number: unsigned it would be far
    // above 12 and be reported as a new format.
    const Case cases[] = {
        {"version 12", Word(0xFFFFFFFF) + Word(12), ""},
        {"another signature", Word(0xFFFFFFFE) + Word(12), "Input file 'm.qvt' is not a Kestrune terrain."},
        {"version 11", Word(0xFFFFFFFF) + Word(11), "Input file 'm.qvt' is an old version.  Resave from latest Pistorel."},
        {"a negative version", Word(0xFFFFFFFF) + Word(static_cast<uint32_t>(-3)),
         "Input file 'm.qvt' is an old version.  Resave from latest Pistorel."},
        {"version 13", Word(0xFFFFFFFF) + Word(13),
         "Input file 'm.qvt' is in a new format.  You need an updated kestrune.exe in order to load it."},
        {"empty", "", "Input file 'm.qvt' is not a Kestrune terrain."},
        {"cut after the signature", Word(0xFFFFFFFF), "Input file 'm.qvt' is not a Kestrune terrain."},
    };
    for (const Case& c : cases) EXPECT_EQ(HeaderMessage(c.bytes), c.message) << c.name;
}

TEST(MountainFile, TheWrittenHeaderReadsBack) {
    TempDir dir;
    {
        // The scope closes the file, so its buffer is on disk before the bytes are read.
        Utility::FilePtr out(fopen(dir.File("m.qvt").c_str(), "wb"));
        ASSERT_TRUE(MountainFile::WriteHeader(out.get()));
    }
    // The whole file is compared, so the header is these eight bytes and nothing more.
    EXPECT_EQ(dir.Read("m.qvt"), Word(0xFFFFFFFF) + Word(12));
}

}  // namespace
