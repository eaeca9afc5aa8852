/*
 * Builds drawable models from mesh files and draws them. At start-up the loader is registered for
 * the extension; Load then opens a file and MeshData reads it, rebuilds each part and gives it its
 * texture. The file indexes vertices and texture coordinates separately, while the draw call takes
 * one index for both, so Rebuild makes one corner of each distinct pair.
 */
#include "world/MeshModel.h"

#include <GL/gl.h>

#include <algorithm>
#include <memory>

#include "core/ConsoleOutput.h"
#include "core/GameLoop.h"
#include "core/RenderState.h"
#include "world/Model.h"

namespace {

void RegisterMeshLoader() { Model::AddGModelLoader("qvm", MeshModel::Load); }
// The comma expression runs the registration while statics are initialised. It only queues the
// function: Model's loader list is a static of another source file and might not be constructed
// yet.
const bool loaderRegistered = (GameLoop::RegisterInitFunction(RegisterMeshLoader), true);

float FarthestVertex(const std::vector<vec3>& vertices) {
    float radius = 0.0f;
    for (const vec3& vertex : vertices) radius = std::max(radius, vec3::Magnitude(vertex));
    return radius;
}

MeshFile::TexCoord TexCoordOf(const MeshFile::Part& part, uint32_t key) {
    // The low half of the key is the texture-coordinate index. It can miss the list only for an
    // untextured face in a part without texture coordinates.
    uint32_t index = key & 0xFFFF;
    return index < part.texCoords.size() ? part.texCoords[index] : MeshFile::TexCoord{0.0f, 0.0f};
}

void ReportUntexturedFaces(const MeshFile::Part& part, const char* fileName) {
    for (const MeshFile::Face& face : part.faces)
        if (!face.textured) Console::Printf("MeshData(): non-textured face found in model '%s'\n", fileName);
}

}  // namespace

namespace MeshModelBuild {

MeshModel::Part Rebuild(const MeshFile::Part& part) {
    MeshModel::Part built;
    built.faceCount = static_cast<int>(part.faces.size());
    // Covers the vertices no face uses as well, so the radius may exceed what is drawn.
    built.radius = FarthestVertex(part.vertices);
    const std::vector<uint32_t> keys = MeshFile::CornerKeys(part);
    built.vertices.reserve(keys.size() * 3);
    built.texCoords.reserve(keys.size() * 2);
    for (uint32_t key : keys) {
        const vec3& vertex = part.vertices[key >> 16];
        MeshFile::TexCoord texCoord = TexCoordOf(part, key);
        built.vertices.insert(built.vertices.end(), {vertex.x, vertex.y, vertex.z});
        built.texCoords.insert(built.texCoords.end(), {texCoord.u, texCoord.v});
    }
    built.indices.reserve(part.faces.size() * 3);
    for (const MeshFile::Face& face : part.faces) {
        for (int corner = 0; corner < 3; ++corner) {
            // The search always finds its key, because keys was made from these same faces; the
            // position found is the corner's number.
            auto at = std::lower_bound(keys.begin(), keys.end(), MeshFile::CornerKey(face, corner));
            built.indices.push_back(static_cast<uint16_t>(at - keys.begin()));
        }
    }
    return built;
}

}  // namespace MeshModelBuild

void MeshModel::Render(View&, int) {
    for (const Part& part : parts) {
        Render::SetTexture(part.texture);
        Render::ApplyState();
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        // These are pointers into the part's own vectors, read during glDrawElements, so the
        // vectors must stay unchanged until it returns.
        glVertexPointer(3, GL_FLOAT, 0, part.vertices.data());
        glTexCoordPointer(2, GL_FLOAT, 0, part.texCoords.data());
        glDrawElements(GL_TRIANGLES, 3 * part.faceCount, GL_UNSIGNED_SHORT, part.indices.data());
        // Left enabled, the arrays would feed this part's memory to later draw calls.
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        Model::AddTriangles(part.faceCount);
    }
}

GModel* MeshModel::Load(const char* fileName) {
    Utility::FilePtr file = Model::OpenModelFile(fileName);
    return MeshData(file.get(), fileName);
}

MeshModel* MeshData(FILE* file, const char* fileName) {
    const MeshFile::Mesh mesh = MeshFile::Read(file, fileName);
    // Held by a unique_ptr until the end, so that a texture that fails to load does not leak the
    // model. The caller owns what is returned.
    auto model = std::make_unique<MeshModel>();
    model->parts.reserve(mesh.parts.size());
    for (const MeshFile::Part& filePart : mesh.parts) {
        ReportUntexturedFaces(filePart, fileName);
        MeshModel::Part part = MeshModelBuild::Rebuild(filePart);
        const std::string* texture = MeshFile::FirstTexture(filePart);
        if (texture != nullptr) part.texture = Model::GetTexture(texture->c_str(), false, true, true);
        model->radius = std::max(model->radius, part.radius);
        model->parts.push_back(std::move(part));
    }
    return model.release();
}
