/*
 * Turns a mesh file into a Mesh and a Mesh back into a file. Read checks the signature word, then
 * takes each part's vertices, texture coordinates and faces in that order, because face indices
 * are checked against the sizes of the two lists already read. Write keeps the same order and asks
 * Readable about a part before putting out any of it, so the reader's limits hold on both sides.
 * CornerKeys serves both directions too, to bound a part's corners. Reading reports failure by
 * throwing, writing by returning false.
 */
#include "world/MeshFile.h"

#include <algorithm>

#include "core/Error.h"
#include "core/Utility.h"
#include "world/Model.h"

namespace MeshFile {
namespace {

// The file's first byte is the lowest of a little-endian word: 'Q' fills bits 0 to 7, 'V' 8 to 15
// and 'M' 16 to 23, which leaves the top byte for the version. With version 1 the whole word is
// 0x014D5651.
constexpr uint32_t Signature = 'Q' | 'V' << 8 | 'M' << 16;
constexpr uint32_t Version = 1;
constexpr uint32_t TexturedFlag = 1;
// The smallest records the counts are checked against: a part of empty lists, an untextured face.
constexpr long SmallestPart = 2 + 2 + 4;
// Three vertex indices, the flag word and the ignored word: 14 bytes. A textured face has three
// more indices (6 bytes) in place of the ignored word, so it is never smaller.
constexpr long SmallestFace = 3 * 2 + 4 + 4;
constexpr long VertexSize = 3 * 4;
constexpr long TexCoordSize = 2 * 4;

// Reports on reads already made, so it belongs after a read and before the value read is used.
void CheckNotCut(FILE* file, const char* fileName) {
    if (Utility::ReadPastEnd(file)) throw Error("QVM file '%s' is cut short.", fileName);
}

// A count of records of at least recordSize bytes: at most limit and what the rest of the file holds.
uint32_t CheckCount(FILE* file, const char* fileName, uint32_t count, uint32_t limit, long recordSize, const char* what) {
    // Comes before the limits, so that a file ending inside the count is reported as cut short and
    // not as holding a strange number of records.
    CheckNotCut(file, fileName);
    if (count > limit) throw Error("QVM file '%s' holds %u %s, more than the %u the game takes.", fileName, count, what, limit);
    // Dividing the bytes left avoids a product that could overflow: 100 bytes left hold at most 8
    // vertices of 12 bytes. This also keeps a small file from causing a huge resize in the
    // callers.
    if (count > Utility::BytesLeft(file) / recordSize)
        throw Error("QVM file '%s' holds %u %s, more than the rest of the file can.", fileName, count, what);
    return count;
}

void ReadVertices(FILE* file, const char* fileName, Part& part) {
    // The count check proves that the bytes of all the vertices are there, so the loop needs no
    // test for the end of the file.
    uint32_t count = CheckCount(file, fileName, Utility::ReadU16LE(file), UINT16_MAX, VertexSize, "vertices");
    part.vertices.resize(count);
    for (vec3& vertex : part.vertices) {
        vertex.x = Utility::ReadFloatLE(file);
        vertex.y = Utility::ReadFloatLE(file);
        vertex.z = Utility::ReadFloatLE(file);
    }
}

void ReadTexCoords(FILE* file, const char* fileName, Part& part) {
    uint32_t count = CheckCount(file, fileName, Utility::ReadU16LE(file), UINT16_MAX, TexCoordSize, "texture coordinates");
    part.texCoords.resize(count);
    for (TexCoord& texCoord : part.texCoords) {
        texCoord.u = Utility::ReadFloatLE(file);
        texCoord.v = Utility::ReadFloatLE(file);
    }
}

// Reads one corner index at a time and refuses it unless it lies inside the list. With an empty
// list even index 0 is refused.
void ReadIndices(FILE* file, const char* fileName, uint16_t (&indices)[3], size_t listSize, const char* list) {
    for (uint16_t& index : indices) {
        index = Utility::ReadU16LE(file);
        CheckNotCut(file, fileName);
        if (index >= listSize)
            throw Error("QVM file '%s' has a face with index %u into the part's %zu %s.", fileName, index, listSize, list);
    }
}

// The part's texture is the first textured face's: its name must be one the game can open.
void ReadTextureName(FILE* file, const char* fileName, bool first, std::string& name) {
    // Later names are read just to reach the next face; they need not be plain names, since
    // FirstTexture picks the one that gets opened.
    char line[NameLineSize];
    if (first) Model::ReadNameLine(file, fileName, "Texture name", line, sizeof line);
    else Utility::ReadTextLine(file, line, sizeof line);
    name = line;
}

void ReadFaces(FILE* file, const char* fileName, Part& part) {
    uint32_t count = CheckCount(file, fileName, Utility::ReadU32LE(file), MaxFacesPerPart, SmallestFace, "faces");
    part.faces.resize(count);
    // Turns true at the first textured face, which need not be the part's first face.
    bool textureNamed = false;
    for (Face& face : part.faces) {
        ReadIndices(file, fileName, face.vertex, part.vertices.size(), "vertices");
        // The lowest bit alone decides: a word of 3 means textured, a word of 2 untextured.
        face.textured = (Utility::ReadU32LE(file) & TexturedFlag) != 0;
        if (face.textured) {
            ReadIndices(file, fileName, face.texCoord, part.texCoords.size(), "texture coordinates");
            ReadTextureName(file, fileName, !textureNamed, face.texture);
            textureNamed = true;
        } else {
            // The word has no use but must be consumed, or the next face would start 4 bytes
            // early.
            Utility::ReadU32LE(file);
            std::fill(std::begin(face.texCoord), std::end(face.texCoord), 0);
        }
        CheckNotCut(file, fileName);
    }
}

// The write helpers return the bytes written, so anything but 2 is a failed write.
bool WriteIndices(FILE* file, const uint16_t (&indices)[3]) {
    for (uint16_t index : indices)
        if (Utility::WriteU16LE(file, index) != 2) return false;
    return true;
}

bool InRange(const uint16_t (&indices)[3], size_t listSize) {
    return std::all_of(std::begin(indices), std::end(indices), [listSize](uint16_t i) { return i < listSize; });
}

// Applies the reader's tests to a part in memory. The first texture name must be plain; later ones
// must just fit their line.
bool Readable(const Part& part) {
    if (part.vertices.size() > UINT16_MAX || part.texCoords.size() > UINT16_MAX || part.faces.size() > MaxFacesPerPart)
        return false;
    const std::string* texture = FirstTexture(part);
    if (texture != nullptr && !Utility::IsPlainName(texture->c_str())) return false;
    for (const Face& face : part.faces) {
        if (!InRange(face.vertex, part.vertices.size())) return false;
        // The name is written through c_str(), which would end at an embedded null and read back
        // as a different name.
        if (face.textured && (!InRange(face.texCoord, part.texCoords.size()) || face.texture.size() >= NameLineSize ||
                              face.texture.find('\0') != std::string::npos))
            return false;
    }
    return CornerKeys(part).size() <= MaxCorners;
}

bool WriteFace(FILE* file, const Face& face) {
    if (!WriteIndices(file, face.vertex) || Utility::WriteU32LE(file, face.textured ? TexturedFlag : 0) != 4) return false;
    if (!face.textured) return Utility::WriteU32LE(file, 0) == 4;
    return WriteIndices(file, face.texCoord) && Utility::WriteTextLine(file, face.texture.c_str());
}

bool WritePart(FILE* file, const Part& part) {
    // Readable has to come first: it bounds both list sizes to 65535, so the casts to 16 bits lose
    // nothing, and a refused part leaves no bytes of its own.
    if (!Readable(part) || Utility::WriteU16LE(file, static_cast<uint16_t>(part.vertices.size())) != 2) return false;
    for (const vec3& vertex : part.vertices) {
        if (Utility::WriteFloatLE(file, vertex.x) != 4 || Utility::WriteFloatLE(file, vertex.y) != 4 ||
            Utility::WriteFloatLE(file, vertex.z) != 4)
            return false;
    }
    if (Utility::WriteU16LE(file, static_cast<uint16_t>(part.texCoords.size())) != 2) return false;
    for (const TexCoord& texCoord : part.texCoords)
        if (Utility::WriteFloatLE(file, texCoord.u) != 4 || Utility::WriteFloatLE(file, texCoord.v) != 4) return false;
    if (Utility::WriteU32LE(file, static_cast<uint32_t>(part.faces.size())) != 4) return false;
    return std::all_of(part.faces.begin(), part.faces.end(), [file](const Face& face) { return WriteFace(file, face); });
}

}  // namespace

uint32_t CornerKey(const Face& face, int corner) {
    // Vertex 2 with texture coordinate 5 gives 2 x 65536 + 5 = 131077; shifting right by 16 and
    // masking with 0xFFFF give 2 and 5 back.
    return static_cast<uint32_t>(face.vertex[corner]) * 65536u + (face.textured ? face.texCoord[corner] : 0u);
}

std::vector<uint32_t> CornerKeys(const Part& part) {
    std::vector<uint32_t> keys;
    keys.reserve(part.faces.size() * 3);
    for (const Face& face : part.faces)
        for (int corner = 0; corner < 3; ++corner) keys.push_back(CornerKey(face, corner));
    // Sorting first is required, since unique drops equal neighbours only. Two textured triangles
    // sharing an edge with the same texture coordinates along it give six keys, of which four
    // remain.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// The pointer leads into the part and holds only while its faces stay in place.
const std::string* FirstTexture(const Part& part) {
    for (const Face& face : part.faces)
        if (face.textured) return &face.texture;
    return nullptr;
}

Mesh Read(FILE* file, const char* fileName) {
    uint32_t word = Utility::ReadU32LE(file);
    // The mask leaves out the version byte, so a wrong version gets its own message.
    if ((word & 0xFFFFFF) != Signature) throw Error("QVM file '%s' can't be loaded; has a bad signature.", fileName);
    if (word >> 24 != Version) throw Error("QVM file '%s' has an incompatible version.", fileName);
    Mesh mesh;
    mesh.parts.resize(CheckCount(file, fileName, Utility::ReadU32LE(file), MaxParts, SmallestPart, "parts"));
    for (Part& part : mesh.parts) {
        ReadVertices(file, fileName, part);
        ReadTexCoords(file, fileName, part);
        ReadFaces(file, fileName, part);
        // At most 65536 distinct corners get the numbers 0 to 65535, which just fit the 16-bit
        // indices of the drawable model.
        if (CornerKeys(part).size() > MaxCorners)
            throw Error("QVM file '%s' has a part of more than %zu corners.", fileName, MaxCorners);
    }
    return mesh;
}

bool Write(FILE* file, const Mesh& mesh) {
    if (mesh.parts.size() > MaxParts || Utility::WriteU32LE(file, Signature | Version << 24) != 4 ||
        Utility::WriteU32LE(file, static_cast<uint32_t>(mesh.parts.size())) != 4)
        return false;
    return std::all_of(mesh.parts.begin(), mesh.parts.end(), [file](const Part& part) { return WritePart(file, part); });
}

}  // namespace MeshFile
