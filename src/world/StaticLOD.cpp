/*
 * Loads, writes and draws models that switch between several others by depth. Load parses the
 * whole list through Read, closes the file and then loads the named models, which may be
 * level-of-detail files themselves; a shared counter bounds that recursion. Render picks one level
 * from the view's matrix and passes the call on to its model. Write refuses names that would not
 * survive being read back.
 */
#include "world/StaticLOD.h"

#include <algorithm>

#include "core/Error.h"
#include "core/GameLoop.h"
#include "core/Utility.h"
#include "core/View.h"
#include "world/Model.h"

namespace {

constexpr uint32_t Signature = 'L' | 'O' << 8 | 'D' << 16;
constexpr uint32_t Version = 1;
constexpr long SmallestLevel = 4 + 2;  // a distance and a name of one character with its line feed

// Shared by the loads in progress and changed only by NestingGuard, so it returns to 0 once the
// outermost load ends, even through an exception.
int nesting = 0;  // level-of-detail files being loaded inside one another

// Counts a load inside the ones running; throws when that goes deeper than the limit.
class NestingGuard {
public:
    explicit NestingGuard(const char* fileName) {
        // The test comes before the increment because a constructor that throws gets no destructor
        // call. Eight nested files pass with counts 0 to 7; a ninth throws.
        if (nesting >= StaticLOD::MaxNesting)
            throw Error("StaticLOD: '%s' nests level-of-detail models more than %d deep.", fileName, StaticLOD::MaxNesting);
        ++nesting;
    }
    ~NestingGuard() { --nesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
};

void CheckNotCut(FILE* file, const char* fileName) {
    if (Utility::ReadPastEnd(file)) throw Error("StaticLOD: '%s' is cut short.", fileName);
}

bool Writable(const StaticLOD::Entry& level) {
    // The line buffer needs one byte for the terminator, hence the strict limit. An embedded zero
    // must be looked for separately, since c_str() users would stop at it and write a shortened
    // name.
    return level.name.size() < StaticLOD::NameLineSize && level.name.find('\0') == std::string::npos &&
           Utility::IsPlainName(level.name.c_str());
}

void RegisterLodLoader() { Model::AddGModelLoader("lod", StaticLOD::Load); }
const bool loaderRegistered = (GameLoop::RegisterInitFunction(RegisterLodLoader), true);

}  // namespace

const StaticLOD::Level* StaticLOD::ChooseLevel(float depth) const {
    if (levels.empty()) return nullptr;
    // Levels are searched from the back in file order, without sorting. With distances 0, 50, 200,
    // a depth of 120 gives the second level and exactly 50 the first; a depth of 0 matches none
    // and falls through to the last.
    for (auto level = levels.rbegin(); level != levels.rend(); ++level)
        if (level->distance < depth) return &*level;
    return &levels.back();
}

void StaticLOD::Render(View& view, int clipFlags) {
    // The matrix must already include the object's own frame, so that its origin is the object's
    // position in camera space.
    const Level* level = ChooseLevel(view.worldToCamera.origin.z);
    if (level != nullptr && level->model != nullptr) level->model->Render(view, clipFlags);
}

GModel* StaticLOD::Load(const char* fileName) {
    // Lives until the function returns and so covers the nested LoadGModel calls below.
    NestingGuard guard(fileName);
    std::vector<Entry> entries;
    {
        // The inner scope closes this file before the level models are loaded, so nested loads do
        // not pile up open files.
        Utility::FilePtr file = Model::OpenModelFile(fileName);
        entries = Read(file.get(), fileName);
    }
    auto model = std::make_unique<StaticLOD>();
    model->levels.reserve(entries.size());
    for (const Entry& entry : entries) {
        // A level whose model came back null is kept, so its distance still takes part in the
        // choice and Render draws nothing for it.
        model->levels.push_back({entry.distance, std::unique_ptr<GModel>(Model::LoadGModel(entry.name.c_str()))});
        if (model->levels.back().model != nullptr)
            model->radius = std::max(model->radius, model->levels.back().model->radius);
    }
    return model.release();
}

std::vector<StaticLOD::Entry> StaticLOD::Read(FILE* file, const char* fileName) {
    if (Utility::ReadU32LE(file) != Signature) throw Error("StaticLOD: Unknown file type; looking for LOD");
    if (Utility::ReadU32LE(file) != Version) throw Error("StaticLOD: incompatible file version");
    uint32_t count = Utility::ReadU32LE(file);
    CheckNotCut(file, fileName);
    if (count > MaxLevels)
        throw Error("StaticLOD: '%s' holds %u levels, more than the %u the game takes.", fileName, count, MaxLevels);
    // Bounds the count by the bytes left before the vector is sized: 20 bytes can hold at most 20
    // / 6 = 3 levels.
    if (count > Utility::BytesLeft(file) / SmallestLevel)
        throw Error("StaticLOD: '%s' holds %u levels, more than the rest of the file can.", fileName, count);
    std::vector<Entry> levels(count);
    for (Entry& level : levels) {
        level.distance = Utility::ReadFloatLE(file);
        char name[NameLineSize];
        Model::ReadNameLine(file, fileName, "Level model name", name, sizeof name);
        CheckNotCut(file, fileName);
        Utility::ToLower(name);
        level.name = name;
    }
    return levels;
}

bool StaticLOD::Write(FILE* file, const std::vector<Entry>& levels) {
    if (levels.size() > MaxLevels || Utility::WriteU32LE(file, Signature) != 4 ||
        Utility::WriteU32LE(file, Version) != 4 || Utility::WriteU32LE(file, static_cast<uint32_t>(levels.size())) != 4)
        return false;
    for (const Entry& level : levels) {
        // The name is tested before the distance is written, so a refused level leaves no bytes of
        // its own, though the header and earlier levels remain.
        if (!Writable(level) || Utility::WriteFloatLE(file, level.distance) != 4 ||
            !Utility::WriteTextLine(file, level.name.c_str()))
            return false;
    }
    return true;
}
