// Localised texts: the setting of the current language, else the built-in fallback.
#include "game/UI.h"

#include <gtest/gtest.h>

#include "core/Config.h"
#include "core/Lua.h"

namespace {

TEST(UIText, TheLanguagesTextWinsOverTheFallback) {
    Lua::Open();
    ASSERT_TRUE(Lua::DoString("text = { de = { ui = { loading_caption = 'wird geladen...' } } }"));
    Config::SetString("Language", "de");
    EXPECT_STREQ(UI::GetText("loading_caption", "loading..."), "wird geladen...");
    EXPECT_STREQ(UI::GetText("topography_caption", "topography"), "topography") << "no text for this id";
    Config::SetString("Language", "en");
    EXPECT_STREQ(UI::GetText("loading_caption", "loading..."), "loading...") << "no texts for this language";
    Config::SetString("Language", nullptr);
    EXPECT_STREQ(UI::GetText("loading_caption", "loading..."), "loading...");
    Lua::Close();
}

}  // namespace
