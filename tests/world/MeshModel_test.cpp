// Mesh models without textures: corners rebuilt from (vertex, texture coordinate) pairs in key
// order, radii, the file's signature and version, the files refused and the writer's round trip.
// Textured parts are in MeshModelTexture_gl_test.cpp.
#include "world/MeshModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ConsoleOutput.h"
#include "world/MeshFile.h"
#include "world/WorldTestSupport.h"

namespace {

using MeshFile::Face;
using MeshFile::Mesh;
using MeshFile::Part;
using WorldTest::ErrorOf;
using WorldTest::ScratchFile;
using WorldTest::U32;

// Corner i takes vertex vi and texture coordinate ti. The indices are not checked, so the tests
// can build faces that point past their lists.
Face Textured(uint16_t v0, uint16_t v1, uint16_t v2, uint16_t t0, uint16_t t1, uint16_t t2,
              const std::string& texture = "bark.psd") {
    return {{v0, v1, v2}, true, {t0, t1, t2}, texture};
}
// The texture coordinate indices are zero, which is also the coordinate an untextured face takes
// in a part that has some.
Face Untextured(uint16_t v0, uint16_t v1, uint16_t v2) { return {{v0, v1, v2}, false, {0, 0, 0}, ""}; }

// Vertex i is (i, i * i, 1), so x alone tells which vertex a rebuilt corner came from.
std::vector<vec3> Vertices(int count) {
    std::vector<vec3> vertices;
    for (int i = 0; i < count; ++i) vertices.push_back({static_cast<float>(i), static_cast<float>(i * i), 1.0f});
    return vertices;
}
// The coordinates are distinct too, (0.5 * i, -i), so a corner given the wrong one is noticed.
std::vector<MeshFile::TexCoord> TexCoords(int count) {
    std::vector<MeshFile::TexCoord> texCoords;
    for (int i = 0; i < count; ++i) texCoords.push_back({0.5f * static_cast<float>(i), -static_cast<float>(i)});
    return texCoords;
}

// The cube of 8 vertices, its six sides (two faces each) textured as the usual cross-shaped
// unfolding, whose 14 points are the texture coordinates: 14 distinct pairs.
Part Cube() {
    // Bits 0, 1 and 2 of the index choose the sign of x, y and z: vertex 5 is (1, -1, 1).
    Part part;
    for (int i = 0; i < 8; ++i)
        part.vertices.push_back({(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f});
    // More coordinates than vertices, since the unfolding cuts the cube open: vertex 0 appears
    // with coordinates 0, 4 and 13 and so becomes three corners. Vertices 0 and 2 give three each,
    // 4 and 6 two each, and the other four one each, 14 in all.
    part.texCoords = TexCoords(14);
    // Vertices, then texture coordinates, of each side's corners in order: the four sides round
    // y as a strip of points 0..4 below and 5..9 above, the top and the bottom unfolded from the
    // strip's second side with two points each of their own.
    const uint16_t quads[6][8] = {
        {0, 1, 3, 2, 0, 1, 6, 5}, {1, 5, 7, 3, 1, 2, 7, 6},   {5, 4, 6, 7, 2, 3, 8, 7},
        {4, 0, 2, 6, 3, 4, 9, 8}, {3, 7, 6, 2, 6, 7, 10, 11}, {5, 1, 0, 4, 2, 1, 13, 12},
    };
    // A quad is split along the diagonal from its first to its third corner. The first row gives
    // vertices 0, 1, 3 with coordinates 0, 1, 6, and then 0, 3, 2 with 0, 6, 5.
    for (const auto& q : quads) {
        part.faces.push_back(Textured(q[0], q[1], q[2], q[4], q[5], q[6]));
        part.faces.push_back(Textured(q[0], q[2], q[3], q[4], q[6], q[7]));
    }
    return part;
}

// Every face corner of the built part holds the vertex and texture coordinate the file gives it.
void ExpectCornersHoldTheirPairs(const Part& part, const MeshModel::Part& built, const char* name) {
    // The corners are read by face number below, so a wrong count has to end the check first. An
    // ASSERT returns from this function only; the calling test goes on.
    ASSERT_EQ(built.indices.size(), part.faces.size() * 3) << name;
    for (size_t f = 0; f < part.faces.size(); ++f) {
        const Face& face = part.faces[f];
        for (int c = 0; c < 3; ++c) {
            uint16_t k = built.indices[f * 3 + c];
            // Three floats a corner: the z at k * 3 + 2 is the last one read, so it must lie
            // inside the array.
            ASSERT_LT(k * 3u + 2, built.vertices.size()) << name;
            const vec3& v = part.vertices[face.vertex[c]];
            EXPECT_EQ(built.vertices[k * 3], v.x) << name;
            EXPECT_EQ(built.vertices[k * 3 + 1], v.y) << name;
            EXPECT_EQ(built.vertices[k * 3 + 2], v.z) << name;
            MeshFile::TexCoord t = {0, 0};
            // An untextured face takes coordinate 0 if the part has any, and (0, 0) in a part
            // without a list, where indexing would read past the end.
            if (face.textured || !part.texCoords.empty()) t = part.texCoords[face.textured ? face.texCoord[c] : 0];
            EXPECT_EQ(built.texCoords[k * 2], t.u) << name;
            EXPECT_EQ(built.texCoords[k * 2 + 1], t.v) << name;
        }
    }
}

TEST(MeshRebuild, CornersAreTheDistinctPairsNumberedByAscendingKey) {
    // The faces' pairs are 0:0, 1:1, 2:2 and 0:3, 2:2, 3:4. Sorted, 0:3 comes second, so the
    // second face becomes 1, 3, 4, and corner 3 is shared by both faces.
    Part shared;  // vertex 0 with two texture coordinates, vertex 2 with one
    shared.vertices = Vertices(4);
    shared.texCoords = TexCoords(5);
    shared.faces = {Textured(0, 1, 2, 0, 1, 2), Textured(0, 2, 3, 3, 2, 4)};
    Part untextured;  // a part without texture coordinates
    untextured.vertices = Vertices(3);
    // Named in descending order, so that numbering by key (2, 1, 0) differs from numbering by
    // first use (0, 1, 2).
    untextured.faces = {Untextured(2, 1, 0)};
    // Both faces use the same vertices but different coordinates, 1 and 0, so they share no corner
    // and three vertices become six corners.
    Part mixed;  // untextured faces take texture coordinate 0
    mixed.vertices = Vertices(3);
    mixed.texCoords = TexCoords(2);
    mixed.faces = {Textured(0, 1, 2, 1, 1, 1), Untextured(0, 1, 2)};
    struct Case {
        const char* name;
        Part part;
        size_t corners;
        std::vector<uint16_t> indices;  // empty: not checked
    };
    const Case cases[] = {
        // keys 0:0, 0:3, 1:1, 2:2, 3:4
        {"a shared vertex with two texture coordinates", shared, 5, {0, 2, 3, 1, 3, 4}},
        {"the cube", Cube(), 14, {}},
        {"untextured without texture coordinates", untextured, 3, {2, 1, 0}},
        // keys 0:0, 0:1, 1:0, 1:1, 2:0, 2:1
        {"untextured beside textured", mixed, 6, {1, 3, 5, 0, 2, 4}},
    };
    for (const Case& c : cases) {
        MeshModel::Part built = MeshModelBuild::Rebuild(c.part);
        EXPECT_EQ(built.vertices.size(), c.corners * 3) << c.name;
        EXPECT_EQ(built.texCoords.size(), c.corners * 2) << c.name;
        EXPECT_EQ(built.faceCount, static_cast<int>(c.part.faces.size())) << c.name;
        if (!c.indices.empty()) {
            EXPECT_EQ(built.indices, c.indices) << c.name;
        }
        ExpectCornersHoldTheirPairs(c.part, built, c.name);
        // A key holds the vertex in its upper 16 bits and the texture coordinate below, so
        // ascending keys order corners by vertex first. Built corner k must therefore carry the
        // vertex that key k names.
        std::vector<uint32_t> keys = MeshFile::CornerKeys(c.part);
        ASSERT_EQ(keys.size(), c.corners) << c.name;
        for (size_t k = 0; k < keys.size(); ++k)
            EXPECT_EQ(built.vertices[k * 3], c.part.vertices[keys[k] >> 16].x) << c.name << ", corner " << k;
    }
}

// The bytes of a mesh file, as the writer would write them.
std::string MeshBytes(const Mesh& mesh) {
    ScratchFile scratch;
    // EXPECT and not ASSERT: an ASSERT returns without a value, which a function returning a
    // string cannot do.
    EXPECT_TRUE(MeshFile::Write(scratch.get(), mesh));
    FILE* file = scratch.Rewound();
    std::string bytes;
    // c is an int so that a byte of 0xFF in a float or an index is not taken for EOF.
    for (int c; (c = fgetc(file)) != EOF;) bytes += static_cast<char>(c);
    return bytes;
}

// The caller owns the model; the tests hold it in a unique_ptr or delete it.
MeshModel* LoadBytes(const std::string& bytes, const char* name = "m.qvm") {
    ScratchFile scratch;
    return MeshData(scratch.WithBytes(bytes), name);
}

TEST(MeshModels, ThePartsRadiiMakeTheModelsAndAPartWithoutFacesCounts) {
    // A radius is the greatest distance of a vertex from the origin, not from the part's middle: 2
    // for the first part, and 5 for (3, 4, 0) in the second. The model takes the larger, although
    // no face uses the second part's vertices.
    Mesh mesh;
    mesh.parts.resize(2);
    mesh.parts[0].vertices = {{1, 0, 0}, {0, 2, 0}, {0, 0, -1}};
    mesh.parts[0].faces = {Untextured(0, 1, 2)};
    mesh.parts[1].vertices = {{3, 4, 0}, {0, 0, 0}};  // 5 from the origin, and no faces
    std::unique_ptr<MeshModel> model(LoadBytes(MeshBytes(mesh)));
    ASSERT_EQ(model->parts.size(), 2u);
    EXPECT_FLOAT_EQ(model->parts[0].radius, 2.0f);
    EXPECT_FLOAT_EQ(model->parts[1].radius, 5.0f);
    EXPECT_EQ(model->parts[1].faceCount, 0);
    EXPECT_FLOAT_EQ(model->radius, 5.0f);
    EXPECT_EQ(model->parts[0].texture, nullptr);

    // A file with no parts is valid and gives a model of radius 0.
    std::unique_ptr<MeshModel> empty(LoadBytes(MeshBytes(Mesh())));
    EXPECT_TRUE(empty->parts.empty());
    EXPECT_EQ(empty->radius, 0.0f);
}

TEST(MeshModels, AnUntexturedFaceIsReportedOnTheConsole) {
    Mesh mesh;
    mesh.parts.resize(1);
    mesh.parts[0].vertices = Vertices(3);
    mesh.parts[0].faces = {Untextured(0, 1, 2)};
    Console::ClearOutput();
    std::unique_ptr<MeshModel> model(LoadBytes(MeshBytes(mesh), "plain.qvm"));
    EXPECT_STREQ(Console::GetLine(1), "MeshData(): non-textured face found in model 'plain.qvm'\n");
}

// Low byte first, as the file stores its 16-bit numbers: 300 becomes 0x2C, 0x01.
std::string U16(uint16_t value) { return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}; }

// A part's vertex and texture-coordinate lists of those sizes, all zeros.
std::string Lists(uint16_t vertices, uint16_t texCoords) {
    // A vertex is three floats, 12 bytes, and a texture coordinate two, 8 bytes. Each list follows
    // its own 16-bit count, so Lists(2, 0) is 2 + 24 + 2 = 28 bytes.
    return U16(vertices) + std::string(vertices * 12u, '\0') + U16(texCoords) + std::string(texCoords * 8u, '\0');
}
// The three corners share one pair. Vertex indices, the textured flag and coordinate indices take
// 6 + 4 + 6 = 16 bytes; the name follows and runs to the line feed.
std::string TexturedFace(uint16_t v, uint16_t t, const std::string& name = "bark.psd") {
    return U16(v) + U16(v) + U16(v) + U32(1) + U16(t) + U16(t) + U16(t) + name + "\n";
}
// The signature's three letters and then the version as a byte of value 1.
const std::string Header = std::string("QVM\x01", 4);

// A part of 300 vertices and 220 texture coordinates whose faces use more than 65536 pairs.
std::string TooManyCorners() {
    // 300 × 220 allows 66000 pairs, enough for the 65538 used below with every index inside its
    // list, so the number of corners is what gets the file refused.
    std::string bytes = Header + U32(1) + Lists(300, 220);
    // 21845 + 1 = 21846 faces have 65538 corners, two more than 16-bit indices can number.
    const uint32_t faces = 65537 / 3 + 1;
    bytes += U32(faces);
    for (uint32_t f = 0; f < faces; ++f) {
        // Face corner p uses the pair (p / 220, p % 220): every pair a new one.
        std::string vertices, texCoords;
        for (uint32_t p = f * 3; p < f * 3 + 3; ++p) {
            // The pairs count up like a number in base 220. The last corner, 65537, is vertex 297
            // with coordinate 197, since 297 * 220 = 65340.
            vertices += U16(static_cast<uint16_t>(p / 220));
            texCoords += U16(static_cast<uint16_t>(p % 220));
        }
        // Only the first face names a texture; the others have an empty name, which still needs
        // its line feed.
        bytes += vertices + U32(1) + texCoords + (f == 0 ? "bark.psd\n" : "\n");
    }
    return bytes;
}

TEST(MeshModels, BadFilesAreRefusedNamingTheFile) {
    // An untextured face over vertices 0, 1 and 2. It is good in a part of three vertices, while
    // in a part of two its last index is the first one past the list.
    const std::string face = U16(0) + U16(1) + U16(2) + U32(0) + U32(0);
    struct Case {
        const char* name;
        std::string bytes;
        std::string error;
    };
    // The signature is judged before the version, so a file wrong in both reports the signature.
    // Counts are compared with the bytes that remain: 100 vertices would need 1200 where 40
    // follow. The name cut short keeps the 16 bytes before it and two letters, without a line
    // feed.
    const Case cases[] = {
        {"another signature", std::string("QVX\x01", 4) + U32(0), "QVM file 'm.qvm' can't be loaded; has a bad signature."},
        {"another signature and version", std::string("XYZ\x02", 4) + U32(0),
         "QVM file 'm.qvm' can't be loaded; has a bad signature."},
        {"version 2", std::string("QVM\x02", 4) + U32(0), "QVM file 'm.qvm' has an incompatible version."},
        {"empty", "", "QVM file 'm.qvm' can't be loaded; has a bad signature."},
        {"more parts than bytes", Header + U32(2) + Lists(0, 0) + U32(0),
         "QVM file 'm.qvm' holds 2 parts, more than the rest of the file can."},
        {"too many parts", Header + U32(MeshFile::MaxParts + 1),
         "QVM file 'm.qvm' holds 4097 parts, more than the 4096 the game takes."},
        {"more vertices than bytes", Header + U32(1) + U16(100) + std::string(40, '\0'),
         "QVM file 'm.qvm' holds 100 vertices, more than the rest of the file can."},
        {"more faces than bytes", Header + U32(1) + Lists(3, 0) + U32(3) + face,
         "QVM file 'm.qvm' holds 3 faces, more than the rest of the file can."},
        {"a vertex index past the list", Header + U32(1) + Lists(2, 0) + U32(1) + face,
         "QVM file 'm.qvm' has a face with index 2 into the part's 2 vertices."},
        {"a texture coordinate index past the list", Header + U32(1) + Lists(1, 1) + U32(1) + TexturedFace(0, 1),
         "QVM file 'm.qvm' has a face with index 1 into the part's 1 texture coordinates."},
        {"a textured face without texture coordinates", Header + U32(1) + Lists(1, 0) + U32(1) + TexturedFace(0, 0),
         "QVM file 'm.qvm' has a face with index 0 into the part's 0 texture coordinates."},
        {"a texture outside the directory", Header + U32(1) + Lists(1, 1) + U32(1) + TexturedFace(0, 0, "../bark.psd"),
         "Texture name '../bark.psd' in 'm.qvm' is not a plain file name."},
        {"a texture name too long", Header + U32(1) + Lists(1, 1) + U32(1) + TexturedFace(0, 0, std::string(80, 'b')),
         "Texture name '" + std::string(79, 'b') + "...' in 'm.qvm' is longer than 79 characters."},
        {"a texture name cut short", Header + U32(1) + Lists(1, 1) + U32(1) + TexturedFace(0, 0).substr(0, 18),
         "QVM file 'm.qvm' is cut short."},
        {"more than 65536 corners in a part", TooManyCorners(), "QVM file 'm.qvm' has a part of more than 65536 corners."},
    };
    // The whole message is compared. The delete frees the model should a load succeed after all,
    // and the comparison then fails on the message.
    for (const Case& c : cases) EXPECT_EQ(ErrorOf([&] { delete LoadBytes(c.bytes); }), c.error) << c.name;
}

TEST(MeshModels, AFileCutAnywhereIsRefused) {
    Mesh mesh;
    mesh.parts = {Cube(), Cube()};
    // One face is made untextured so that cuts fall inside both forms of a face.
    mesh.parts[1].faces[3] = Untextured(1, 2, 3);
    const std::string bytes = MeshBytes(mesh);
    // Starts with the empty file and stops one byte short of the whole, which is valid. The
    // message depends on where the cut falls, so just the file's name in it is checked.
    for (size_t length = 0; length < bytes.size(); ++length) {
        std::string error = ErrorOf([&] { delete LoadBytes(bytes.substr(0, length)); });
        EXPECT_NE(error.find("'m.qvm'"), std::string::npos) << "cut to " << length << " bytes: " << error;
    }
}

TEST(MeshFiles, TheWriterWritesWhatTheReaderReadsBackAndRefusesWhatItWouldRefuse) {
    Mesh mesh;
    mesh.parts = {Cube(), Part()};
    mesh.parts[0].faces[1].texture = "later.psd";  // read and ignored, but kept
    mesh.parts[0].faces[2] = Untextured(7, 6, 5);
    // A part without texture coordinates or faces, so empty lists are written and read back as
    // well.
    mesh.parts[1].vertices = Vertices(2);
    ScratchFile scratch;
    ASSERT_TRUE(MeshFile::Write(scratch.get(), mesh));
    Mesh back = MeshFile::Read(scratch.Rewound(), "scratch.qvm");
    // The reader must stop exactly after the last part; a byte left over would mean that it and
    // the writer disagree on the layout.
    EXPECT_EQ(fgetc(scratch.get()), EOF);
    ASSERT_EQ(back.parts.size(), mesh.parts.size());
    for (size_t p = 0; p < mesh.parts.size(); ++p) {
        const Part &a = mesh.parts[p], &b = back.parts[p];
        // The sizes are asserted first because the loops index both lists by a's size.
        ASSERT_EQ(a.vertices.size(), b.vertices.size());
        for (size_t i = 0; i < a.vertices.size(); ++i) EXPECT_EQ(vec3::MagnitudeSquared(a.vertices[i] - b.vertices[i]), 0);
        ASSERT_EQ(a.texCoords.size(), b.texCoords.size());
        for (size_t i = 0; i < a.texCoords.size(); ++i) {
            EXPECT_EQ(a.texCoords[i].u, b.texCoords[i].u);
            EXPECT_EQ(a.texCoords[i].v, b.texCoords[i].v);
        }
        ASSERT_EQ(a.faces.size(), b.faces.size());
        for (size_t f = 0; f < a.faces.size(); ++f) {
            EXPECT_EQ(a.faces[f].textured, b.faces[f].textured);
            // Equal keys mean that both the vertex and the texture coordinate of that corner came
            // back.
            EXPECT_EQ(MeshFile::CornerKey(a.faces[f], 0), MeshFile::CornerKey(b.faces[f], 0));
            EXPECT_EQ(MeshFile::CornerKey(a.faces[f], 2), MeshFile::CornerKey(b.faces[f], 2));
            EXPECT_EQ(a.faces[f].texture, b.faces[f].texture);
        }
    }

    struct Case {
        const char* name;
        Face face;
    };
    // The cube has 8 vertices and 14 texture coordinates, so 8 and 14 are the first indices past
    // the lists. A line feed inside a name would end it early for the reader, and 80 characters
    // are one more than it takes.
    const Case refused[] = {
        {"a vertex index past the list", Textured(0, 1, 8, 0, 0, 0)},
        {"a texture coordinate index past the list", Textured(0, 1, 2, 0, 14, 0)},
        {"a texture outside the directory", Textured(0, 1, 2, 0, 1, 2, "../bark.psd")},
        {"a texture name with a line feed", Textured(0, 1, 2, 0, 1, 2, "bark\n.psd")},
        {"a texture name too long", Textured(0, 1, 2, 0, 1, 2, std::string(80, 'b'))},
    };
    for (const Case& c : refused) {
        Mesh bad;
        bad.parts = {Cube()};
        // The rest of the cube stays valid, so the refusal comes from this one face.
        bad.parts[0].faces[0] = c.face;
        ScratchFile out;
        EXPECT_FALSE(MeshFile::Write(out.get(), bad)) << c.name;
    }
}

}  // namespace
