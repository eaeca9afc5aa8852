// The generators' library must stay out of the game: the game binary may hold none of its symbols.

#include <cctype>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const char* const GamePath = KESTRUNE_BUILD_DIR "/kestrune";

// The demangled symbol lines `nm -C` prints for the file at path; fails the test when nm fails.
std::vector<std::string> Symbols(const std::string& path) {
    std::vector<std::string> lines;
    FILE* nm = popen(("nm -C '" + path + "'").c_str(), "r");
    if (!nm) {
        ADD_FAILURE() << "cannot run nm";
        return lines;
    }
    std::string line;
    for (int c; (c = fgetc(nm)) != EOF;) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        lines.push_back(line);
        line.clear();
    }
    EXPECT_EQ(pclose(nm), 0) << "nm -C " << path;
    return lines;
}

bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Whether symbol names something in namespace space (itself, not a longer name ending in it).
bool MentionsNamespace(const std::string& symbol, const std::string& space) {
    const std::string qualifier = space + "::";
    for (size_t at = symbol.find(qualifier); at != std::string::npos; at = symbol.find(qualifier, at + 1)) {
        if (at == 0 || !IsIdentifierChar(symbol[at - 1])) return true;
    }
    return false;
}

TEST(GameBinary, HoldsNothingOfTheGeneratorsLibrary) {
    std::vector<std::string> symbols = Symbols(GamePath);
    bool demangledGameCode = false;
    for (const std::string& symbol : symbols) demangledGameCode |= MentionsNamespace(symbol, "Utility");
    ASSERT_TRUE(demangledGameCode) << GamePath << " shows no demangled game symbols (stripped?), so the check below would prove nothing";

    for (const char* space : {"Synth", "TrackerModule", "Wav", "TextureSynth", "SurfaceTextures", "Props", "PropMesh", "TreeImages"}) {
        std::string offenders;
        for (const std::string& symbol : symbols) {
            if (MentionsNamespace(symbol, space)) offenders += "\n  " + symbol;
        }
        EXPECT_TRUE(offenders.empty()) << GamePath << " holds " << space << "::, which belongs in tools/lib only:" << offenders;
    }
}

}  // namespace
