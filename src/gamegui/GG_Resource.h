#pragma once
// Named, reference-counted resources shared by the fonts and polygon actors of one GUI, and
// the OpenGL texture resource made from a bitmap file.

#include <GL/gl.h>
#include <vector>

class GG_Resource;

// The GUI's shared list; it holds no counts, each user holds one. Deleting the list deletes
// every resource still in it.
class GG_ResourceList {
public:
    GG_ResourceList() = default;
    ~GG_ResourceList();
    GG_ResourceList(const GG_ResourceList&) = delete;
    GG_ResourceList& operator=(const GG_ResourceList&) = delete;

    void add(GG_Resource* resource);
    void remove(GG_Resource* resource);
    // The first resource with exactly this name, or null.
    GG_Resource* find(const char* name) const;
    int size() const { return static_cast<int>(items.size()); }

private:
    std::vector<GG_Resource*> items;
};

class GG_Resource {
public:
    static constexpr int MaxName = 255;
    enum { TypeGLTexture = 1 };

    // Count 0; joins owner (when given) and copies at most MaxName characters of name.
    GG_Resource(int type, const char* name, GG_ResourceList* owner);
    virtual ~GG_Resource();
    GG_Resource(const GG_Resource&) = delete;
    GG_Resource& operator=(const GG_Resource&) = delete;

    int addRef();
    // At 0 the resource leaves its owner list and deletes itself.
    int release();
    int getName(char* out) const;  // out holds MaxName + 1 bytes; 0
    bool hasName(const char* name) const;
    int getType() const { return type; }
    int getCount() const { return count; }
    // The list no longer holds this resource (the list is going away).
    void detach() { owner = nullptr; }

private:
    GG_ResourceList* owner;
    int count = 0;
    int type;
    char name[MaxName + 1];
};

class GG_Res_GLTexture : public GG_Resource {
public:
    GG_Res_GLTexture(GLuint texture, const char* name, GG_ResourceList* owner);
    ~GG_Res_GLTexture() override;  // deletes the texture

    GLuint getTexture() const { return texture; }

private:
    GLuint texture;
};

// The full name (current path applied) of a bitmap a font or polygon names, into fullName
// (GG_Resource::MaxName + 1 bytes), so it can name its resource whole: GG_OK, or GG_ERR_OPEN
// with a log line for a name that would leave its directory or be longer than a resource name.
int GG_BitmapFullName(const char* name, char* fullName);

// The texture of the bitmap at fullName (from GG_BitmapFullName), with one count added for
// the caller: found in shared by name, else read with the GUI's PSD reader, uploaded and added
// to shared. Null when the file does not open or is refused (the caller's GG_ERR_OPEN); the log
// and GG_GetLoadFailure name it then.
GG_Res_GLTexture* GG_AcquireTexture(GG_ResourceList* shared, const char* fullName);
