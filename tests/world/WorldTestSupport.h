#pragma once
// What the world tests share: a store emptied around each test with the solid loaders in place,
// objects that record their drawing, a scratch file to write sections into and read them back,
// and the message of an Error.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/Error.h"
#include "core/Utility.h"
#include "support/TestEnvironment.h"
#include "world/Model.h"
#include "world/Object.h"
#include "world/Solids.h"

namespace WorldTest {

// The message of the Error that f throws; empty when it throws none.
inline std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& error) {
        return error.Message();
    }
    return "";
}

// A static object that notes each Render call instead of drawing.
class Marker : public MOriented {
public:
    explicit Marker(const vec3& location, SModel* solid = nullptr, GModel* visual = nullptr) {
        SetLocation(location);
        this->solid = solid;
        this->visual = visual;
    }
    void Update(const InputSample&) override {}
    void Render(View&, int clipFlags) override {
        ++renders;
        lastClipFlags = clipFlags;
    }
    int renders = 0;
    int lastClipFlags = 0;
};

// A visual of a given radius that draws nothing.
class RoundVisual : public GModel {
public:
    explicit RoundVisual(float r) { radius = r; }
};

// The store empty before and after each test, with the solid loaders registered as at start-up.
class Store : public ::testing::Test {
protected:
    void SetUp() override {
        Model::Clear();
        Model::Open();
        Model::AddSModelLoader(SBox::TypeByte, SBox::Load);
        Model::AddSModelLoader(SCylinder::TypeByte, SCylinder::Load);
    }
    void TearDown() override { Model::Clear(); }
};

// A file in a temporary directory, written through the writers and then read from its start.
class ScratchFile {
public:
    ScratchFile() : name(dir.File("scratch.qvt")), file(fopen(name.c_str(), "w+b")) {}
    FILE* get() const { return file.get(); }
    // Back to the start for reading what was written.
    FILE* Rewound() const {
        fflush(file.get());
        rewind(file.get());
        return file.get();
    }
    // Replaces the content with bytes and rewinds.
    FILE* WithBytes(const std::string& bytes) {
        file.reset(fopen(name.c_str(), "w+b"));
        fwrite(bytes.data(), 1, bytes.size(), file.get());
        return Rewound();
    }

private:
    TestEnvironment::TempDir dir;
    std::string name;
    Utility::FilePtr file;
};

inline std::string U32(uint32_t value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

}  // namespace WorldTest
