#include "game/UI.h"

#include <cstdio>

#include "core/Config.h"

namespace UI {

const char* GetText(const char* id, const char* fallback) {
    const char* language = Config::GetString("Language");
    char name[1000];
    snprintf(name, sizeof name, "text.%s.ui.%s", language != nullptr ? language : "", id);
    const char* text = Config::GetString(name);
    return text != nullptr ? text : fallback;
}

}  // namespace UI
