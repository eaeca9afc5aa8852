#pragma once
// Mesh model files (".qvm", little-endian): "QVM", a version byte of 1 and a part count; per part
// a vertex list, a texture-coordinate list and faces that index both lists separately. A
// textured face names the PSD image of its part (the first textured face's name counts); an
// untextured face has an ignored word in its place. MeshModel (world/MeshModel.h) builds the
// drawable model from what Read returns.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Geometry.h"

namespace MeshFile {

constexpr uint32_t MaxParts = 4096;
constexpr uint32_t MaxFacesPerPart = 1u << 20;
// Distinct (vertex, texture coordinate) pairs of one part: its corners get 16-bit numbers.
constexpr size_t MaxCorners = 65536;
constexpr size_t NameLineSize = 80;  // a texture name: 79 characters and the terminator

struct TexCoord {
    float u, v;
};

struct Face {
    uint16_t vertex[3];
    bool textured;
    uint16_t texCoord[3];  // textured faces only
    std::string texture;   // textured faces only: the PSD image named
};

struct Part {
    std::vector<vec3> vertices;
    std::vector<TexCoord> texCoords;
    std::vector<Face> faces;
};

struct Mesh {
    std::vector<Part> parts;
};

// A face corner as a key: vertex index x 65536 + texture-coordinate index (0 for an untextured
// face's corners).
uint32_t CornerKey(const Face& face, int corner);
// The part's distinct corner keys, ascending: the order in which its corners are numbered.
std::vector<uint32_t> CornerKeys(const Part& part);
// The name of the part's first textured face, or null when no face is textured.
const std::string* FirstTexture(const Part& part);

// Reads a mesh file from its start; fileName names it in messages. Throws Error naming it for a
// bad signature or version, a count the rest of the file cannot hold or above the limits, a
// vertex or texture-coordinate index outside its list, a part with more than MaxCorners
// corners, a file cut short, and a part texture's name that is too long or not a plain name.
Mesh Read(FILE* file, const char* fileName);

// Writes mesh as a file Read takes back as the same mesh; false, after writing part of it, for a
// mesh Read would refuse or a failed write.
bool Write(FILE* file, const Mesh& mesh);

}  // namespace MeshFile
