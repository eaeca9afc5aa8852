/*
 * Shares textures between users by the full name of their bitmap file. GG_BitmapFullName builds
 * that name, and GG_AcquireTexture looks it up in the list or else loads, uploads and registers
 * the bitmap. Each successful acquire adds one count, which the user gives back with release; at 0
 * the resource takes itself off the list and deletes its OpenGL texture. Uploading and deleting
 * both need the OpenGL context to be current.
 */
#include "gamegui/GG_Resource.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "gamegui/GG_File.h"
#include "gamegui/GG_PSDRead.h"
#include "gamegui/GameGUI.h"
#include "formats/Assert.h"

GG_ResourceList::~GG_ResourceList() {
    std::vector<GG_Resource*> left;
    // The items are moved out and each resource is detached before its deletion, so no destructor
    // calls remove on a list that is being torn down. Counts are not looked at: pointers still
    // held by users are invalid afterwards.
    left.swap(items);
    for (GG_Resource* resource : left) {
        resource->detach();
        delete resource;
    }
}

void GG_ResourceList::add(GG_Resource* resource) { items.push_back(resource); }

void GG_ResourceList::remove(GG_Resource* resource) {
    items.erase(std::remove(items.begin(), items.end(), resource), items.end());
}

GG_Resource* GG_ResourceList::find(const char* name) const {
    for (GG_Resource* resource : items) {
        if (resource->hasName(name)) return resource;
    }
    return nullptr;
}

GG_Resource::GG_Resource(int type, const char* name, GG_ResourceList* owner) : owner(owner), type(type) {
    strncpy(this->name, name, MaxName);
    // strncpy writes no terminator when the name has MaxName characters or more.
    this->name[MaxName] = '\0';
    if (owner != nullptr) owner->add(this);
}

GG_Resource::~GG_Resource() {
    if (owner != nullptr) owner->remove(this);
}

int GG_Resource::addRef() { return ++count; }

int GG_Resource::release() {
    int left = --count;
    // A resource starts at count 0, so a release without an earlier addRef also deletes it.
    if (left <= 0) delete this;
    return left;
}

int GG_Resource::getName(char* out) const {
    strcpy(out, name);
    return 0;
}

bool GG_Resource::hasName(const char* other) const { return strcmp(name, other) == 0; }

GG_Res_GLTexture::GG_Res_GLTexture(GLuint texture, const char* name, GG_ResourceList* owner)
    : GG_Resource(TypeGLTexture, name, owner), texture(texture) {}

GG_Res_GLTexture::~GG_Res_GLTexture() {
    if (texture != 0) glDeleteTextures(1, &texture);
}

namespace {

GLuint UploadTexture(const GG_PSDRead::bitmap32& image) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // The new texture stays bound after the return, and the parameters below apply to it because
    // it is bound.
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Native words with red in the top byte: this packed type reads them without swapping.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8,
                 image.pixels);
    return texture;
}

}  // namespace

int GG_BitmapFullName(const char* name, char* fullName) {
    int checked = GG_CheckDataName(name);
    if (checked != GG_OK) return checked;
    // A name that did not fit would be cut in the resource, and find, which compares whole names,
    // would then miss it.
    if (!GG_JoinCurrentPath(name, fullName, GG_Resource::MaxName + 1)) {
        GG_LogF("error: bitmap name too long: '%s'", name);
        return GG_ERR_OPEN;
    }
    return GG_OK;
}

GG_Res_GLTexture* GG_AcquireTexture(GG_ResourceList* shared, const char* fullName) {
    KESTRUNE_ASSERT(strlen(fullName) <= GG_Resource::MaxName, "take the bitmap's full name from GG_BitmapFullName");
    GG_Resource* found = shared->find(fullName);
    // The type is checked because the cast below is unchecked.
    if (found != nullptr && found->getType() == GG_Resource::TypeGLTexture) {
        found->addRef();
        return static_cast<GG_Res_GLTexture*>(found);
    }
    // The pixels can be freed on return, as glTexImage2D copies them.
    std::unique_ptr<GG_PSDRead::bitmap32> image(GG_PSDRead::load(fullName));
    if (!image) {
        GG_Log("error: Failed to load bitmap file:");
        GG_Log(fullName);
        GG_NoteFailedFile("bitmap", fullName);
        return nullptr;
    }
    // The constructor enters the texture in shared with count 0; addRef then adds the caller's
    // count.
    GG_Res_GLTexture* texture = new GG_Res_GLTexture(UploadTexture(*image), fullName, shared);
    texture->addRef();
    return texture;
}
