#include "core/Config.h"

#include "core/ConsoleOutput.h"
#include "core/Error.h"
#include "core/Lua.h"
#include "core/SafeFile.h"
#include "core/Utility.h"
#include "platform/ProgDir.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace Config {
namespace {

const char PreloadFile[] = "PROGDIR:data/preload.lua";
const char ConfigFile[] = "PROGDIR:config.txt";
const char StartupFile[] = "PROGDIR:startup.lua";

constexpr int MaxNameLength = 999;
// config.txt is read in pieces of this size (with the terminator), as fgets gives them.
constexpr int LineBufferSize = 1000;
// Start-up and Save alike refuse a config.txt larger than this: no settings file comes near it, and
// reading one without a bound could take the game's time and memory.
constexpr size_t MaxConfigFileSize = 1 << 20;
const char TooLarge[] = "config.txt is larger than 1 MB";

// A default: a number (booleans 1 and 0) or, with text, a string.
struct Default {
    const char* name;
    float number;
    const char* text;
};

const Default Defaults[] = {
    {"Fullscreen", 1, nullptr},
    {"OGLDriverIndex", 0, nullptr},
    {"OGLModeIndex", 1, nullptr},
    {"ViewAngle", 97, nullptr},
    {"TerrainMeshSlider", 6, nullptr},
    {"TextureDetailSlider", 6, nullptr},
    {"MIPMapLODBias", 0, nullptr},
    {"OGLCheckErrorLevel", 0, nullptr},
    {"DefaultMountain", 0, "Brenvale"},
    {"Language", 0, "en"},
    {"DetailMapping", 1, nullptr},
    {"Fog", 1, nullptr},
    {"MIPMapping", 1, nullptr},
    {"KeyRepeat", 1, nullptr},
    {"Wireframe", 0, nullptr},
    {"ShowFrameRate", 0, nullptr},
    {"ShowRenderStats", 0, nullptr},
    {"SurfaceNodeBuildLimit", 4, nullptr},
    {"VSync", 0, nullptr},
    {"DirectInput", 1, nullptr},
    {"JoystickRudder", 1, nullptr},
    {"CDAudioMountPoint", 0, "/mnt/cdrom"},
    {"MouseSteering", 1, nullptr},
    {"MouseSteeringSensitivity", 5, nullptr},
    {"Sound", 1, nullptr},
    {"Music", 1, nullptr},
    {"LightSpeedHack", 0, nullptr},
    {"FogDistance", 25000, nullptr},
    {"SnowDensity", 0.6f, nullptr},
    {"Clouds", 1, nullptr},
    {"Cloud0UVRepeat", 3, nullptr},
    {"Cloud0XSpeed", 0, nullptr},
    {"Cloud0ZSpeed", 0, nullptr},
    {"Cloud1UVRepeat", 4, nullptr},
    {"Cloud1XSpeed", 0, nullptr},
    {"Cloud1ZSpeed", 0, nullptr},
    {"Particles", 1, nullptr},
    {"SFXVolume", 80, nullptr},
    {"CDAudioVolume", 70, nullptr},
    {"CDAudioFiles", 0, nullptr},
    {"TerrainShadow", 0, nullptr},
    {"SunTheta", 243, nullptr},
    {"SunPhi", 81, nullptr},
    {"DiffuseLightingFactor", 1.2f, nullptr},
    {"ShadowLightingFactor", 0.5f, nullptr},
    {"BoarderShadow", 1, nullptr},
    {"Speedometer", 0, nullptr},
    {"PlayerCameraMode", 0, nullptr},
    {"HelicamCenterX", 32767, nullptr},
    {"HelicamCenterZ", 32767, nullptr},
    {"HelicamDefaultAngle", -75, nullptr},
    {"RecordMoviePause", 1, nullptr},
};

bool isOpen = false;
bool hasScope = false;
std::string scope;
std::string stringResult;  // GetString's text, valid until the next call

void EnsureLua() { Lua::Open(); }

// --- Assignments ------------------------------------------------------------------

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

const char* SkipBlanks(const char* p) {
    while (IsBlank(*p)) ++p;
    return p;
}

// Calls found(name, value) for each entry of text, in order (empty names included).
template <typename Found>
void ForEachAssignment(const char* text, Found found) {
    const char* p = text;
    for (;;) {
        p = SkipBlanks(p);
        if (*p == '\0') return;
        const char* nameStart = p;
        while (*p != '\0' && !IsBlank(*p) && *p != '=') ++p;
        const std::string_view name(nameStart, static_cast<size_t>(p - nameStart));
        const char* afterName = p;
        p = SkipBlanks(p);
        if (*p != '=') {
            found(name, std::string_view("1"));
            p = afterName;
            continue;
        }
        p = SkipBlanks(p + 1);
        const char* valueStart;
        if (*p == '"') {
            // A quote left open ends with its line: the line feed never joins the value.
            valueStart = ++p;
            while (*p != '\0' && *p != '"' && *p != '\n') ++p;
            found(name, std::string_view(valueStart, static_cast<size_t>(p - valueStart)));
            if (*p == '"') ++p;
        } else {
            valueStart = p;
            while (*p != '\0' && !IsBlank(*p)) ++p;
            found(name, std::string_view(valueStart, static_cast<size_t>(p - valueStart)));
        }
    }
}

// --- Lookups ------------------------------------------------------------------------

// Replaces the value on top by its field for each dot-separated part of path; true when the
// result is not nil.
bool DescendThrough(const char* path) {
    char part[MaxNameLength + 1];
    for (const char* p = path;;) {
        const char* dot = strchr(p, '.');
        const size_t length = dot != nullptr ? static_cast<size_t>(dot - p) : strlen(p);
        memcpy(part, p, length);
        part[length] = '\0';
        if (!Lua::ReplaceByField(part)) return false;
        if (dot == nullptr) return Lua::TypeOf(-1) != Lua::Type::Nil;
        p = dot + 1;
    }
}

bool LookupInScope(const char* name) {
    Lua::PushGlobal(scope.c_str());
    if (DescendThrough(name)) return true;
    Lua::Pop(1);
    return false;
}

bool LookupGlobal(const char* name) {
    const char* dot = strchr(name, '.');
    if (dot == nullptr) {
        Lua::PushGlobal(name);
        return Lua::TypeOf(-1) != Lua::Type::Nil;
    }
    char first[MaxNameLength + 1];
    const size_t length = static_cast<size_t>(dot - name);
    memcpy(first, name, length);
    first[length] = '\0';
    Lua::PushGlobal(first);
    return DescendThrough(dot + 1);
}

double LookupNumber(const char* name) {
    EnsureLua();
    Lua::StackBlock block;
    if (!Lookup(name)) return 0;
    return Lua::ToNumber(-1);
}

// --- Start-up -------------------------------------------------------------------------

// --- Reading config.txt (start-up and Save) --------------------------------------------

enum class ReadResult { Read, Missing, Failed };

ReadResult ReadWholeFile(const std::string& path, std::string* content, std::string* reason) {
    Utility::FilePtr file(fopen(path.c_str(), "rb"));
    if (!file) {
        if (errno == ENOENT) return ReadResult::Missing;
        *reason = std::string("can't read config.txt: ") + strerror(errno);
        return ReadResult::Failed;
    }
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        content->append(buffer, count);
        if (content->size() > MaxConfigFileSize) {
            *reason = TooLarge;
            return ReadResult::Failed;
        }
    }
    if (ferror(file.get())) {
        *reason = std::string("can't read config.txt: ") + strerror(errno);
        return ReadResult::Failed;
    }
    return ReadResult::Read;
}

// The text split as Open's fgets reads it: lines, and pieces of 999 characters of longer ones.
std::vector<std::string> SplitIntoPieces(const std::string& content) {
    std::vector<std::string> pieces;
    for (size_t start = 0; start < content.size();) {
        size_t end = content.find('\n', start);
        end = end == std::string::npos ? content.size() : end + 1;
        if (end - start > LineBufferSize - 1) end = start + LineBufferSize - 1;
        pieces.push_back(content.substr(start, end - start));
        start = end;
    }
    return pieces;
}

// Applies config.txt line by line, in the pieces of a 1000-byte line buffer; a file past the
// bound or one that can't be read is not applied at all.
void ApplyConfigFile() {
    std::string content;
    std::string reason;
    const ReadResult result = ReadWholeFile(ProgDir::Translate(ConfigFile), &content, &reason);
    if (result == ReadResult::Failed) Console::Printf("Settings of config.txt not read: %s", reason.c_str());
    if (result != ReadResult::Read) return;
    for (const std::string& piece : SplitIntoPieces(content)) ParseAssignments(piece.c_str());
}

void RunStartSequence(const char* commandLine) {
    Lua::Open();
    SetDefaults();
    Lua::DoFile(PreloadFile);
    ApplyConfigFile();
    Lua::DoFile(StartupFile);
    if (commandLine != nullptr) ParseAssignments(commandLine);
    if (GetBool("DisableDetailMapping")) SetBool("DetailMapping", false);
    Utility::Open();
}

// --- Saving ----------------------------------------------------------------------------

// What sscanf's "%s" reads first: the text up to the first whitespace after leading whitespace.
std::string_view FirstWord(const std::string& piece) {
    size_t start = 0;
    while (start < piece.size() && isspace(static_cast<unsigned char>(piece[start]))) ++start;
    size_t end = start;
    while (end < piece.size() && !isspace(static_cast<unsigned char>(piece[end]))) ++end;
    return std::string_view(piece).substr(start, end - start);
}

struct PieceAssignments {
    bool setsName = false;
    bool setsOthers = false;
};

PieceAssignments AssignmentsOf(const std::string& piece, std::string_view name) {
    PieceAssignments result;
    ForEachAssignment(piece.c_str(), [&](std::string_view entry, std::string_view) {
        if (entry.empty()) return;
        if (entry == name) result.setsName = true;
        else result.setsOthers = true;
    });
    return result;
}

// config.txt with the setting line in place of the first line whose first word is the name.
// Later lines that set only this name are dropped, and when some later line still sets it in
// another form (such as name=value), the setting line goes at the end as well, so that it is
// what the next start reads.
std::string WithSettingLine(const std::string& content, std::string_view name, const std::string& line) {
    const std::vector<std::string> pieces = SplitIntoPieces(content);
    std::string updated;
    bool replaced = false;
    bool setAfterwards = false;
    for (const std::string& piece : pieces) {
        const bool named = FirstWord(piece) == name;
        if (named && !replaced) {
            updated += line;
            replaced = true;
            continue;
        }
        const PieceAssignments assignments = AssignmentsOf(piece, name);
        if (replaced && named && !assignments.setsOthers) continue;
        if (replaced && assignments.setsName) setAfterwards = true;
        updated += piece;
    }
    if (!replaced || setAfterwards) {
        if (!updated.empty() && updated.back() != '\n') updated += '\n';
        updated += line;
    }
    return updated;
}

// True when Open would read line back, in one piece, as exactly this name and value.
bool ReadsBackAs(const std::string& line, std::string_view name, std::string_view value) {
    if (line.size() > LineBufferSize - 1 || line.find('\n') != line.size() - 1) return false;
    int entries = 0;
    bool same = false;
    ForEachAssignment(line.c_str(), [&](std::string_view entryName, std::string_view entryValue) {
        ++entries;
        same = entryName == name && entryValue == value;
    });
    return entries == 1 && same;
}

// The setting's current value as config.txt text; false (with a console line) when it has none
// that a line can carry.
bool SettingLineFor(const char* name, std::string* line) {
    const char* value = GetString(name);
    if (value == nullptr) {
        Console::Printf("Setting %s not saved: it is nil or a table.", name);
        return false;
    }
    if (strchr(value, '"') != nullptr) {
        Console::Printf("Setting %s not saved: its value holds a double quote.", name);
        return false;
    }
    *line = std::string(name) + " = \"" + value + "\"\n";
    if (*name == '\0' || !ReadsBackAs(*line, name, value)) {
        Console::Printf("Setting %s not saved: config.txt can't hold it.", name);
        return false;
    }
    return true;
}

}  // namespace

// --- Open and Close -----------------------------------------------------------------------

void SetDefaults() {
    for (const Default& entry : Defaults) {
        if (entry.text != nullptr) SetString(entry.name, entry.text);
        else SetFloat(entry.name, entry.number);
    }
}

void Open(const char* commandLine) {
    if (isOpen) return;
    srand(static_cast<unsigned>(time(nullptr)));
    if (chdir("data") != 0) throw Error("Couldn't change to subdirectory 'data'.\n");
    try {
        RunStartSequence(commandLine);
    } catch (...) {
        if (chdir("..") != 0) Console::Printf("Couldn't change back to the program directory.");
        throw;
    }
    isOpen = true;
}

void Close() {
    if (isOpen) {
        if (chdir("..") != 0) Console::Printf("Couldn't change back to the program directory.");
        Utility::Close();
        isOpen = false;
    }
    Lua::Close();
    hasScope = false;
    scope.clear();
}

void SetScope(const char* tableName) {
    hasScope = tableName != nullptr;
    scope = hasScope ? tableName : "";
}

bool Lookup(const char* name) {
    EnsureLua();
    char cut[MaxNameLength + 1];
    snprintf(cut, sizeof cut, "%s", name);
    if (hasScope && LookupInScope(cut)) return true;
    if (LookupGlobal(cut)) return true;
    Lua::Pop(1);
    Lua::PushNil();
    return false;
}

void ParseAssignments(const char* text) {
    EnsureLua();
    ForEachAssignment(text, [](std::string_view name, std::string_view value) {
        if (name.empty()) return;
        Lua::PushString(value.data(), value.size());
        Lua::SetGlobal(std::string(name).c_str());
    });
}

// --- Getters and setters ----------------------------------------------------------------

const char* GetString(const char* name) {
    EnsureLua();
    Lua::StackBlock block;
    if (!Lookup(name)) return nullptr;
    const char* text = Lua::ToString(-1);
    if (text == nullptr) return nullptr;
    stringResult = text;
    return stringResult.c_str();
}

bool GetBool(const char* name) { return LookupNumber(name) != 0; }

int GetInt(const char* name) {
    const double value = std::trunc(LookupNumber(name));
    if (std::isnan(value)) return 0;
    if (value <= INT_MIN) return INT_MIN;
    if (value >= INT_MAX) return INT_MAX;
    return static_cast<int>(value);
}

float GetFloat(const char* name) { return static_cast<float>(LookupNumber(name)); }

void SetString(const char* name, const char* text) {
    EnsureLua();
    if (text != nullptr) Lua::PushString(text);
    else Lua::PushNil();
    Lua::SetGlobal(name);
}

void SetBool(const char* name, bool value) { SetInt(name, value ? 1 : 0); }

void SetInt(const char* name, int value) {
    EnsureLua();
    Lua::PushNumber(value);
    Lua::SetGlobal(name);
}

void SetFloat(const char* name, float value) {
    EnsureLua();
    Lua::PushFloat(value);
    Lua::SetGlobal(name);
}

void Toggle(const char* name) {
    EnsureLua();
    Lua::StackBlock block;
    Lua::PushGlobal(name);
    SetBool(name, Lua::ToNumber(-1) == 0);
}

// --- Saving -------------------------------------------------------------------------------

void Save(const char* name) {
    std::string line;
    if (!SettingLineFor(name, &line)) return;
    const std::string target = ProgDir::Translate(ConfigFile);
    std::string content;
    std::string reason;
    if (ReadWholeFile(target, &content, &reason) == ReadResult::Failed) {
        Console::Printf("Setting %s not saved: %s", name, reason.c_str());
        return;
    }
    const std::string updated = WithSettingLine(content, name, line);
    // The next start would read none of a file past the bound.
    if (updated.size() > MaxConfigFileSize) {
        Console::Printf("Setting %s not saved: config.txt would be larger than 1 MB", name);
        return;
    }
    if (!SafeFile::WriteWhole(target, updated.data(), updated.size(), &reason))
        Console::Printf("Setting %s not saved: %s", name, reason.c_str());
}

}  // namespace Config
