// The render driver's pure parts: the whole-word extension search and the GL error texts.
#include "core/Render.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ExtensionCase {
    const char* list;
    const char* name;
    bool found;
};

class ExtensionSearch : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(ExtensionSearch, FindsOnlyWholeWords) {
    const ExtensionCase& c = GetParam();
    EXPECT_EQ(Render::HasExtension(c.list, c.name), c.found) << "'" << c.list << "'";
}

INSTANTIATE_TEST_SUITE_P(Lists, ExtensionSearch, ::testing::Values(
    ExtensionCase{"GL_EXT_texture_edge_clamp", "GL_EXT_texture_edge_clamp", true},
    ExtensionCase{"GL_A GL_EXT_texture_edge_clamp GL_B", "GL_EXT_texture_edge_clamp", true},
    ExtensionCase{"GL_A GL_EXT_texture_edge_clamp", "GL_EXT_texture_edge_clamp", true},
    ExtensionCase{"GL_EXT_texture_edge_clamp ", "GL_EXT_texture_edge_clamp", true},
    // Only the start of a longer word, or its end: not the extension.
    ExtensionCase{"GL_EXT_texture_edge_clamp_plus", "GL_EXT_texture_edge_clamp", false},
    ExtensionCase{"XGL_EXT_texture_edge_clamp", "GL_EXT_texture_edge_clamp", false},
    // A longer word first must not hide a whole occurrence later on.
    ExtensionCase{"GL_EXT_texture_edge_clamp2 GL_EXT_texture_edge_clamp", "GL_EXT_texture_edge_clamp", true},
    ExtensionCase{"", "GL_EXT_texture_edge_clamp", false},
    ExtensionCase{nullptr, "GL_EXT_texture_edge_clamp", false}));

TEST(GLErrorText, NamesEachErrorAndGivesOtherCodesInDecimal) {
    struct Case {
        GLenum error;
        const char* text;
    };
    const Case cases[] = {
        {GL_INVALID_ENUM, ": Invalid enum"},       {GL_INVALID_VALUE, ": Invalid value"},
        {GL_INVALID_OPERATION, ": Invalid operation"}, {GL_STACK_OVERFLOW, ": Stack overflow"},
        {GL_STACK_UNDERFLOW, ": Stack underflow"}, {GL_OUT_OF_MEMORY, ": Out of memory"},
        {0x0507, ": unknown GL error 1287"},
    };
    for (const Case& c : cases) {
        char buffer[40];
        EXPECT_EQ(std::string(Render::GLErrorText(c.error, buffer, sizeof buffer)), c.text);
    }
}

}  // namespace
