/*
 * Lets the player swap the loaded mountain or the current run, then hands back to the main menu.
 * Both handlers number their items alike: entries start at FirstListItem and CancelItem places the
 * way out, so MenuAction subtracts FirstListItem to get an index and treats one outside the
 * entries as a wish to leave. SelectMountain keeps its names from Open to Close, because the menu
 * reports only item numbers; SelectRun asks Game for the runs instead. RegisterMenus ties the two
 * static handlers to their modes.
 */
#include "game/ChoiceMenus.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

#include "core/Config.h"
#include "core/GameLoop.h"
#include "core/ScreenCapture.h"
#include "core/Utility.h"
#include "game/AttractMode.h"
#include "game/FrontEndMenus.h"
#include "game/Game.h"
#include "game/LocalHighScores.h"
#include "game/MountainLoad.h"
#include "game/NameList.h"
#include "game/Player.h"
#include "game/Players.h"
#include "game/UI.h"
#include "game/UIMenu.h"
#include "overlay/GameLoopGui.h"
#include "overlay/Text.h"

namespace ChoiceMenus {
namespace {

// Items 0 and 1 stay free above the entries; the run list puts its heading in item 1 and its score
// captions level with both.
constexpr int FirstListItem = 2;
constexpr uint32_t Dimming = 0x50303030;
constexpr int ScoresCentreX = 500;
constexpr int YoursX = 480;
constexpr int LocalX = 560;

const char MountainExtension[] = "qvt";

bool IsDirectory(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

void SetCancel(int item) { FrontEnd::SetTextItem(item, "cancel", "    Cancel    "); }

class SelectMountain : public UI::ModeHandler {
public:
    void Open(int) override {
        names = ListMountains(".");
        UI::ClearMenu();
        FrontEnd::SetTitle("select_mountain", "SELECT MOUNTAIN");
        UI::SetMountainCaption(FrontEnd::MountainName());
        SetNameList(names, FrontEnd::MountainName(), true);
    }
    void Close() override { names.clear(); }
    void Update(const InputSample&) override {}
    void MenuAction(int item, int action, int time) override {
        // With 3 names the entries are items 2 to 4 and Cancel is item 6, so Cancel gives index 4,
        // which is past the end and keeps the mountain as it is.
        int index = item - FirstListItem;
        if (action == UI::ActionBack || index < 0 || index >= static_cast<int>(names.size())) {
            UI::SetMode(UI::ModeMainMenu, time);
            return;
        }
        std::string name = names[index];  // the list goes when the main menu opens
        // The order matters: the demo stops while its mountain is still loaded, and the old
        // mountain is cleared before the new one comes in.
        AttractMode::StopDemo();
        GameLoop::RunMovieFile("loading.ggm");
        Game::Clear();
        Game::LoadMountain(name.c_str());
        UI::SetMode(UI::ModeMainMenu, time);
    }

private:
    std::vector<std::string> names;
};

// The text shadowed as the run list's captions and scores are: at x - 2, y + 2 first.
void DrawShadowed(int x, int y, int alignment, const char* text, uint32_t colour) {
    Text::Draw(x - 2, y + 2, Text::MenusFont, alignment, text, FrontEnd::ShadowColour);
    Text::Draw(x, y, Text::MenusFont, alignment, text, colour);
}

void DrawScore(int x, int y, int score, uint32_t colour) {
    char text[Text::NumberTextSize];
    Text::FormatNumber(text, sizeof text, static_cast<float>(score), 5, 0);
    DrawShadowed(x, y, Text::AlignRight, text, colour);
}

class SelectRun : public UI::ModeHandler {
public:
    void Open(int) override {
        selected = Game::GetCurrentRun();
        Player* player = Game::GetPlayer();
        // The first run number still closed. A last run of -1, also used without a profile, gives
        // 1, so only run 0 is open; a last run of 2 gives 4, which opens runs 0 to 3.
        firstLocked = (player != nullptr ? player->GetLastRun(Game::GetMountainName()) : -1) + 2;
        UI::ClearMenu();
        UI::SetMountainCaption(FrontEnd::MountainName());
        UI::SetMenuItem(1, UI::GetText("choose_a_run", "     Choose a run:                            "), false,
                        FrontEnd::White);
        bool allOpen = Config::GetBool("AllowAllRuns");
        int runs = Game::GetRunCount();
        for (int run = 0; run < runs; ++run) {
            bool open = run < firstLocked || allOpen;
            // Locked is tested first, so a current run that is closed shows as locked, not as
            // current.
            uint32_t colour = !open ? FrontEnd::LockedColour : run == selected ? FrontEnd::CurrentColour : FrontEnd::White;
            UI::SetMenuItem(run + FirstListItem, Game::GetRunName(run), open, colour);
        }
        SetCancel(CancelItem(runs));
        UI::SetMenuCursor(selected + FirstListItem);
    }
    // Puts the boarder at the start of whichever run is current by now, which after Cancel is
    // still the old one.
    void Close() override { Game::StartRun(Game::GetCurrentRun()); }
    void Update(const InputSample&) override {}
    void Render(View&) override {
        Render::FillScreen(Dimming);
        DrawShadowed(ScoresCentreX, Row(0), Text::AlignCentre, UI::GetText("high_scores_caption", "High Scores"),
                     FrontEnd::CaptionColour);
        DrawShadowed(YoursX, Row(1), Text::AlignRight, UI::GetText("yours_caption", "Yours"), FrontEnd::CaptionColour);
        DrawShadowed(LocalX, Row(1), Text::AlignRight, UI::GetText("local_caption", "Local"), FrontEnd::CaptionColour);
        Player* player = Game::GetPlayer();
        int current = GetCurrentPlayer();
        for (int run = 0; run < Game::GetRunCount(); ++run) {
            int item = run + FirstListItem;
            // Taking the colour back from the menu item keeps both scores in step with the run's
            // name beside them.
            uint32_t colour = UI::GetMenuItemForPlayer(item, current).colour;
            DrawScore(YoursX, Row(item), player != nullptr ? player->GetHighScore(run) : 0, colour);
            DrawScore(LocalX, Row(item), LocalHighScores::GetValue(run, LocalHighScores::Kind), colour);
        }
    }
    void MenuAction(int item, int action, int time) override {
        int run = item - FirstListItem;
        if (action != UI::ActionBack && run >= 0 && run < Game::GetRunCount()) {
            selected = run;
            // StartRun arms the end triggers of the run that is still current, so SetCurrentRun
            // has to follow to arm those of the chosen one.
            Game::StartRun(selected);
            Game::SetCurrentRun(selected);
        }
        UI::SetMode(UI::ModeMainMenu, time);
    }

private:
    static int Row(int item) { return static_cast<int>(UI::GetMenuItemY(item)); }

    int selected = 0;
    int firstLocked = 1;
};

SelectMountain selectMountain;
SelectRun selectRun;

}  // namespace

std::vector<std::string> ListMountains(const std::string& directory) {
    std::vector<std::string> names;
    for (const std::string& file : NameList::FilesWithExtension(directory, MountainExtension)) {
        // This comparison is case-sensitive, so a file ending in .QVT is left out even if the
        // helper lists it.
        if (strcmp(Utility::GetExtension(file.c_str()), MountainExtension) == 0) names.push_back(NameList::WithoutExtension(file));
    }
    DIR* listing = opendir(directory.c_str());
    if (listing != nullptr) {
        while (const dirent* entry = readdir(listing)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            std::string path = directory + "/" + name;
            if (IsDirectory(path) && NameList::IsRegularFile(path + "/" + name + "." + MountainExtension)) names.push_back(name);
        }
        closedir(listing);
    }
    names = NameList::Sorted(names);
    // Cut after sorting, so what remains is the first 96 names in order, not whichever the
    // directory happened to return first.
    if (names.size() > MaxListNames) names.resize(MaxListNames);
    return names;
}

// For 5 names, items 2 to 6 hold the names, 7 stays empty and 8 is Cancel.
int CancelItem(int count) { return FirstListItem + count + 1; }

void SetNameList(const std::vector<std::string>& names, const char* marked, bool ignoreCase) {
    int count = static_cast<int>(names.size());
    UI::SetMenuList(FirstListItem, count, ListRows);
    int cursor = FirstListItem;
    for (int i = 0; i < count; ++i) {
        const char* name = names[i].c_str();
        bool same = marked != nullptr && (ignoreCase ? Utility::StrICmp(name, marked) == 0 : strcmp(name, marked) == 0);
        UI::SetMenuItem(FirstListItem + i, name, true, same ? FrontEnd::CurrentColour : FrontEnd::White);
        // If several names match, as names differing only in case can when ignoreCase is set, the
        // cursor ends on the last of them.
        if (same) cursor = FirstListItem + i;
    }
    SetCancel(CancelItem(count));
    UI::SetMenuCursor(cursor);
}

void RegisterMenus() {
    UI::RegisterModeHandler(UI::ModeSelectRun, &selectRun);
    UI::RegisterModeHandler(UI::ModeSelectMountain, &selectMountain);
}

}  // namespace ChoiceMenus
