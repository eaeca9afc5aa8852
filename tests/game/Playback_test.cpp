// The name the playback's name entry proposes for a recording: the player's name and score with
// only what the entry accepts kept, and a number after it while that name is taken.
#include "game/Playback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ProgramDirectory.h"

namespace {

TEST(RecordingNameProposal, KeepsWhatTheEntryAcceptsAndStepsPastTakenNames) {
    struct Case {
        const char* player;
        int score;
        std::vector<std::string> taken;
        std::string proposed;
    };
    const std::string longName(59, 'a');
    std::vector<std::string> oneTo98 = {"Ann-1200"};
    for (int i = 1; i <= 98; ++i) oneTo98.push_back("Ann-1200-" + std::to_string(i));
    const Case cases[] = {
        {"Ann", 1200, {}, "Ann-1200"},
        {"Ann", 1200, {"Ann-1200"}, "Ann-1200-1"},
        {"Ann", 1200, {"Ann-1200", "Ann-1200-1", "Ann-1200-2"}, "Ann-1200-3"},
        {"Ann", 1200, oneTo98, "Ann-1200-99"},
        {"Ann", -40, {}, "Ann--40"},
        {"../x", 10, {}, "x-10"},
        {"/etc/passwd", 0, {}, "etcpasswd-0"},
        {"9 Lives", 3, {}, "Lives-3"},
        {"", 5, {}, ""},  // a name begins with a letter: nothing to propose
        {"Ann Marie", 7, {}, "Ann Marie-7"},
        {longName.c_str(), 1200, {}, std::string(58, 'a')},
    };
    for (const Case& c : cases) {
        TestEnvironment::ProgramDirectory directory;
        for (const std::string& name : c.taken) directory.Write("Recordings/" + name + ".qvr", "taken");
        EXPECT_EQ(Playback::ProposeName(c.player, c.score), c.proposed) << c.player << " " << c.score;
    }
}

}  // namespace
