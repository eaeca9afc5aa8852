/*
 * Loads a movie from text, writes it back and passes playback on to its script. Reading dispatches
 * on each line's first word: includes add to the ID table, actor lines create actors that read
 * their own bodies from the same file, and SCRIPT hands over the actors and IDs gathered by then.
 * Order in the file therefore matters. Evaluation, stopping and hit tests go straight to the
 * script, and a movie without one does nothing and reports no hit.
 */
#include "gamegui/GG_Movie_impl.h"

#include <cstdio>
#include <cstring>

#include "gamegui/GG_File.h"
#include "gamegui/GG_Script.h"
#include "gamegui/GG_Text.h"
#include "gamegui/GameGUI_impl.h"

namespace {

// makeActor must know each word listed here: one added to this list alone would be built as a
// nested movie.
const char* const ActorKinds[] = {"POLYGON", "TEXTLINE", "TEXTBOX", "SOUND", "MOVIE"};

bool IsActorKind(const char* word) {
    for (const char* kind : ActorKinds) {
        if (strcmp(word, kind) == 0) return true;
    }
    return false;
}

// The "#define NAME value" lines of an include file into the table; other lines are ignored.
// False when the table would pass GG_Movie_impl::MaxIds.
bool ReadDefines(GG_File* file, GG_AppIdTable& ids) {
    char line[GG_Actor::MaxLine + 1];
    char word[GG_Actor::MaxLine + 1];
    char name[GG_Actor::MaxLine + 1];
    while (file->readLine(line, sizeof line) == 1) {
        if (GG_StripComment(line)) continue;
        const char* rest = GG_GetFirstWord(line, word);
        GG_AppId entry;
        if (rest == nullptr || strcmp(word, "#define") != 0) continue;
        // The width in the format needs a name buffer of at least 255 bytes, so it is tied to
        // GG_Actor::MaxLine. A define without a decimal number after its name is skipped.
        if (sscanf(rest, "%254s %d", name, &entry.id) != 2) continue;
        // ids is shared by the movie's includes, so the limit applies to their total, not to each
        // file.
        if (ids.size() >= static_cast<size_t>(GG_Movie_impl::MaxIds)) return false;
        // Longer names are cut to 63 characters without an error.
        snprintf(entry.name, sizeof entry.name, "%.63s", name);
        ids.push_back(entry);
        GG_LogF("Read APPID: '%s' = %d", entry.name, entry.id);
    }
    return true;
}

}  // namespace

GG_Movie_impl::GG_Movie_impl(GameGUI_impl& gui) : gui(gui), appPointers(gui.getAppPointers()) {}

GG_Movie_impl::~GG_Movie_impl() {
    // The script was read against these actors, so it goes before they are deleted.
    script.reset();
    for (GG_Actor* actor : actors) delete actor;
}

int GG_Movie_impl::addRef() {
    return ++count;
}

int GG_Movie_impl::release() {
    int left = --count;
    if (left <= 0) delete this;
    return left;
}

int GG_Movie_impl::setPlayMode(int mode) {
    // The cast turns negative modes into very large numbers, so one comparison refuses both ends
    // of the range.
    if (static_cast<unsigned>(mode) > GG_PLAYMODE_LOOP) return GG_ERR_BADARG;
    playMode = mode;
    return GG_OK;
}

int GG_Movie_impl::setActorText(int applicationId, const char* text) {
    if (applicationId == 0) return GG_ERR_BADARG;
    GG_Actor* actor = findById(applicationId);
    if (actor == nullptr) return GG_ERR_NOTFOUND;
    actor->setText(text);
    return GG_OK;
}

// Searches depth first, an actor before the ones inside it, so when an ID occurs twice the first
// in that order wins.
GG_Actor* GG_Movie_impl::findById(int id) const {
    for (GG_Actor* actor : actors) {
        if (actor->getAppId() == id) return actor;
        GG_Actor* inner = actor->findById(id);
        if (inner != nullptr) return inner;
    }
    return nullptr;
}

int GG_Movie_impl::read(GG_File* file) {
    GG_Actor_Movie::startRead();
    char line[GG_Actor::MaxLine + 1];
    bool headerSeen = false;
    while (file->readLine(line, sizeof line) == 1) {
        if (GG_StripComment(line)) continue;
        if (!headerSeen) {
            // A wrong first line leaves headerSeen false, so it ends in the same error as a file
            // with no content.
            if (strcmp(line, Header) != 0) break;
            headerSeen = true;
            continue;
        }
        int code = readLine(line, file);
        if (code != GG_OK) return code;
    }
    if (!headerSeen) {
        GG_Log("error: file missing version ID, not a proper .ggm file");
        return GG_ERR_FORMAT;
    }
    return GG_OK;
}

int GG_Movie_impl::readLine(char* line, GG_File* file) {
    char word[GG_Actor::MaxLine + 1];
    const char* rest = GG_GetFirstWord(line, word);
    // Compared before the word is put in capitals, so #include must be in small letters, while
    // actor kinds and SCRIPT match in any case.
    if (strcmp(word, "#include") == 0) return readInclude(rest);
    GG_ToUpper(word);
    if (IsActorKind(word)) return readActor(word, rest, line, file);
    if (strcmp(word, "SCRIPT") == 0) return readScript(file);
    return GG_ERR_FORMAT;
}

int GG_Movie_impl::readInclude(const char* rest) {
    char name[GG_Actor::MaxLine + 1];
    if (!GG_GetQuoted(rest, name)) {
        GG_Log("error: #include requires quoted filename");
        return GG_ERR_FORMAT;
    }
    int checked = GG_CheckDataName(name);
    if (checked != GG_OK) return checked;
    GG_File* include = GG_FileOpen(name, 4);
    if (include == nullptr) {
        GG_Log("error: Failed to open include file:");
        GG_Log(name);
        GG_NoteFailedFile("include file", name);
        return GG_ERR_OPEN;
    }
    bool read = ReadDefines(include, ids);
    // Closed before the result is looked at, so the error path does not leave the file open.
    include->close();
    if (!read) {
        GG_LogF("error: more than %d application IDs, in include file: %s", GG_Movie_impl::MaxIds, name);
        return GG_ERR_FORMAT;
    }
    return GG_OK;
}

GG_Actor* GG_Movie_impl::makeActor(const char* kind) {
    if (strcmp(kind, "POLYGON") == 0) return new GG_Act_Poly(gui);
    if (strcmp(kind, "TEXTLINE") == 0) return new GG_Act_TextLine(gui);
    if (strcmp(kind, "TEXTBOX") == 0) return new GG_Act_TextBox(gui);
    if (strcmp(kind, "SOUND") == 0) return new GG_Act_Sound(appPointers);
    // MOVIE has no test of its own: readLine has already refused words that are not actor kinds.
    return new GG_Actor_Movie(gui);
}

int GG_Movie_impl::readActor(const char* kind, const char* rest, const char* line, GG_File* file) {
    char name[GG_Actor::MaxLine + 1];
    const char* afterName = GG_GetFirstWord(rest, name);
    if (afterName == nullptr) {
        if (strcmp(kind, "POLYGON") == 0) {
            GG_Log("error: bad POLYGON definition in line:");
            GG_Log(line);
        }
        return GG_ERR_FORMAT;
    }
    GG_ToUpper(name);
    GG_Actor* actor = makeActor(kind);
    // The actor takes its body from the lines that follow, so the file is already past it when the
    // ID on the opening line is handled.
    int code = actor->read(file);
    if (code != GG_OK) {
        delete actor;
        return code;
    }
    actor->setName(name);
    // From here the movie owns the actor. If the ID then fails, the movie's destructor deletes it,
    // so it must not be deleted here as well.
    actors.push_back(actor);
    return readActorId(actor, afterName);
}

int GG_Movie_impl::readActorId(GG_Actor* actor, const char* rest) {
    char word[GG_Actor::MaxLine + 1];
    const char* afterWord = GG_GetFirstWord(rest, word);
    GG_ToUpper(word);
    GG_LogF("Checking for ID in '%s'", word);
    // The ID is optional: an actor line with nothing after the name, or with some other word
    // there, is accepted and sets no ID.
    if (afterWord == nullptr || strcmp(word, "ID=") != 0) return GG_OK;
    GG_Log("Found an ID");
    if (GG_GetFirstWord(afterWord, word) == nullptr) word[0] = '\0';
    int id = 0;
    if (!GG_ResolveAppId(word, ids, &id)) {
        // In capitals for the message only; the lookup above used the name as it was written.
        GG_ToUpper(word);
        GG_LogF("error: Undefined application ID name: '%s'", word);
        return GG_ERR_FORMAT;
    }
    GG_LogF("Set App ID = %d", id);
    actor->setAppId(id);
    return GG_OK;
}

int GG_Movie_impl::readScript(GG_File* file) {
    if (script) {
        GG_Log("error: only 1 master script allowed in a movie file.");
        return GG_ERR_FORMAT;
    }
    // Kept in a local until it has been read, so a failed read leaves the movie without a script
    // instead of with half of one.
    auto master = std::make_unique<GG_Script>();
    int code = master->read(file, actors, ids);
    if (code != GG_OK) return code;
    script = std::move(master);
    duration = script->getDuration();
    return GG_OK;
}

// Actors come before the script because reading the script needs them to exist already.
int GG_Movie_impl::write(GG_File* file) const {
    if (!GG_WriteMovieLine(file, "%s\n\n\n", Header)) return GG_ERR_FAIL;
    for (GG_Actor* actor : actors) {
        if (!actor->isSaved()) continue;
        int code = actor->write(file);
        if (code != GG_OK) return code;
    }
    return script ? script->write(file) : GG_OK;
}

void GG_Movie_impl::logStats() const {
    GG_Log("--- GG_Movie stats ---");
    GG_LogF("Duration: %d ms.", duration);
    GG_Log("Actors:");
    for (const GG_Actor* actor : actors) GG_LogF("%s (duration=%d)", actor->getName(), actor->getDuration());
}

int GG_Movie_impl::runScript(const GG_ActorState& state, int time, int dt) {
    return script ? script->eval(state, time, dt) : GG_OK;
}

void GG_Movie_impl::stop() {
    if (script) script->stop();
}

int GG_Movie_impl::hitTest(const GG_Transform2D& m, int time, int id, float x, float y) {
    return script ? script->hitTest(m, time, id, x, y) : 0;
}

int GG_Movie_impl::pick(const GG_Transform2D& m, int time, int* id, float x, float y) {
    return script ? script->pick(m, time, id, x, y) : 0;
}

int GG_ReadMovie(GameGUI_impl& gui, GG_File* file, GG_Movie** out) {
    *out = nullptr;
    GG_Movie_impl* movie = new GG_Movie_impl(gui);
    int code = movie->read(file);
    if (code != GG_OK) {
        delete movie;
        return code;
    }
    movie->logStats();
    // This reference belongs to the caller, whose release balances it.
    movie->addRef();
    *out = movie;
    return GG_OK;
}

int GG_WriteMovie(GG_Movie* movie, GG_File* file) {
    // The cast gives null both for a null movie and for another implementation of GG_Movie, so one
    // test covers both.
    GG_Movie_impl* impl = dynamic_cast<GG_Movie_impl*>(movie);
    return impl != nullptr ? impl->write(file) : GG_ERR_BADARG;
}
