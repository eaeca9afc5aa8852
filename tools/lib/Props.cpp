/*
 * Lists the files of the props as names paired with functions that write them, and runs that list.
 * Outputs builds the meshes at once, since their textures decide which further files exist, while
 * images are painted only when their function is called. WriteAll runs the functions and Files
 * reads just the names, so the two agree. TableModels is a separate list kept by hand.
 */
#include "tools/lib/Props.h"

#include <functional>
#include <memory>

#include "core/Bitmap.h"
#include "core/Psd.h"
#include "core/SafeFile.h"
#include "tools/lib/FirMesh.h"
#include "tools/lib/HutMesh.h"
#include "tools/lib/MeshImpostor.h"
#include "tools/lib/RockMesh.h"
#include "tools/lib/TreeImages.h"
#include "world/MeshFile.h"
#include "world/StaticLOD.h"

namespace Props {
namespace {

// Used for both the fir's mesh and its far image, so the tree keeps its size where one replaces
// the other.
constexpr float FirMeshHeight = 14.0f;
constexpr float FirNearDistance = 60.0f;  // nearer, the mesh; farther, its image

// One file of the props and how it is made.
struct Output {
    std::string name;
    // Runs after the function that made it has returned, so it must own or share whatever it uses.
    std::function<bool(const std::string& path)> write;
};

// A tree image standing look.height units high.
Output TreeImage(const std::string& name, const TreeImages::Look& look, std::function<std::unique_ptr<bitmap32>()> paint) {
    return {name, [look, paint](const std::string& path) {
                std::unique_ptr<bitmap32> image = paint();
                const float width = look.height * static_cast<float>(look.columns) / static_cast<float>(look.rows);
                return PSD::WriteBitmap(path.c_str(), *image, true, PSD::PixelsPerInchFor(look.columns, width));
            }};
}

Output Fir(const std::string& name, const TreeImages::Look& look) {
    return TreeImage(name, look, [look] { return TreeImages::PaintFir(look); });
}

Output Pine(const std::string& name, const TreeImages::Look& look, bool young) {
    return TreeImage(name, look, [look, young] { return TreeImages::PaintPine(look, young); });
}

// Writes through a temporary file that replaces path only when every write succeeded.
bool WriteFile(const std::string& path, const std::function<bool(FILE*)>& write) {
    SafeFile::Writer writer(path);
    // The order matters: Commit is reached only once the file has opened and write has succeeded,
    // so a failure leaves the old file in place.
    return writer.IsOpen() && write(writer.File()) && writer.Commit();
}

// The mesh file and its textures (opaque and without a size of their own).
void AddMesh(std::vector<Output>& outputs, const std::string& name, std::shared_ptr<const PropMesh::Prop> prop) {
    outputs.push_back({name, [prop](const std::string& path) {
                           return WriteFile(path, [&prop](FILE* file) { return MeshFile::Write(file, prop->mesh); });
                       }});
    for (const PropMesh::Texture& texture : prop->textures) {
        // A plain pointer into prop; the function below captures prop as well, which keeps the
        // image alive until it is written.
        const bitmap32* image = texture.image.get();
        outputs.push_back(
            {texture.name, [prop, image](const std::string& path) { return PSD::WriteBitmap(path.c_str(), *image, false); }});
    }
}

// An image model of the prop as MeshImpostor draws it, height units high.
Output Impostor(const std::string& name, std::shared_ptr<const PropMesh::Prop> prop, int columns, int rows, float height) {
    // Renders over the same width that it records in the file, so the drawn tree and its stated
    // size agree: 64 x 128 at 14 units high is 7 wide.
    return {name, [prop, columns, rows, height](const std::string& path) {
                const float width = height * static_cast<float>(columns) / static_cast<float>(rows);
                std::unique_ptr<bitmap32> image = MeshImpostor::Render(*prop, columns, rows, width, height);
                return PSD::WriteBitmap(path.c_str(), *image, true, PSD::PixelsPerInchFor(columns, width));
            }};
}

Output Lod(const std::string& name, const std::vector<StaticLOD::Entry>& levels) {
    // levels is copied into the function, as the caller's list is gone by the time it runs.
    return {name, [levels](const std::string& path) {
                return WriteFile(path, [&levels](FILE* file) { return StaticLOD::Write(file, levels); });
            }};
}

// Every file of the props; the meshes are made here, the images when written.
std::vector<Output> Outputs() {
    std::vector<Output> outputs = {
        Fir("fir_large.psd", {128, 256, 16.0f, 0.6f, 0xF1A1}),
        Fir("fir_medium.psd", {64, 128, 10.5f, 0.6f, 0xF1A2}),
        Fir("fir_small.psd", {64, 128, 5.5f, 0.75f, 0xF1A3}),
        Pine("pine_large.psd", {128, 256, 15.0f, 0.45f, 0x9E01}, false),
        Pine("pine_small.psd", {64, 128, 7.0f, 0.6f, 0x9E02}, true),
    };
    // Shared by the mesh output and the far image, so both show the very same tree.
    auto fir = std::make_shared<const PropMesh::Prop>(FirMesh::Make(FirMeshHeight, 0xF1B1, "fir"));
    AddMesh(outputs, "fir.qvm", fir);
    outputs.push_back(Impostor("fir_far.psd", fir, 64, 128, FirMeshHeight));
    // Levels name files by the names given above, so renaming one of those means changing it here
    // too. The first level starts at distance 0, and the image takes over at FirNearDistance.
    outputs.push_back(Lod("fir.lod", {{0.0f, "fir.qvm"}, {FirNearDistance, "fir_far.psd"}}));
    const RockMesh::Shape rocks[] = {
        {RockMesh::Kind::Boulder, {2.6f, 1.9f, 2.2f}, 0xB01D, "boulder", "granite"},
        {RockMesh::Kind::Slab, {5.6f, 1.7f, 3.8f}, 0x51AB, "slab", "schist"},
        {RockMesh::Kind::Crag, {3.4f, 5.6f, 3.0f}, 0xC4A6, "crag", "gneiss"},
    };
    for (const RockMesh::Shape& rock : rocks)
        AddMesh(outputs, rock.name + ".qvm", std::make_shared<const PropMesh::Prop>(RockMesh::Make(rock)));
    AddMesh(outputs, "hut.qvm", std::make_shared<const PropMesh::Prop>(HutMesh::Make("hut")));
    return outputs;
}

}  // namespace

// Not derived from Outputs, so a new prop has to be added in both. The far image and the mesh
// textures are left out, being named by the lod and by the mesh faces. The list is built on the
// first call and the reference stays valid.
const std::vector<std::string>& TableModels() {
    static const std::vector<std::string> names = {
        "fir_large.psd", "fir_medium.psd", "fir_small.psd", "pine_large.psd", "pine_small.psd",
        "fir.qvm", "fir.lod", "boulder.qvm", "slab.qvm", "crag.qvm", "hut.qvm",
    };
    return names;
}

// Stops at the first failure, leaving the files already written in place. reason is set only then
// and must not be null.
bool WriteAll(const std::string& directory, std::string* reason) {
    for (const Output& output : Outputs()) {
        if (!output.write(directory + "/" + output.name)) {
            *reason = "can't write " + directory + "/" + output.name;
            return false;
        }
    }
    return true;
}

// Makes the meshes just to learn their texture names, so a call costs far more than reading a
// list. The order is the one WriteAll writes in.
std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (const Output& output : Outputs()) names.push_back(output.name);
    return names;
}

}  // namespace Props
