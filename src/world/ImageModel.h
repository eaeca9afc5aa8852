#pragma once
// Image models: one PSD image drawn as an upright rectangle standing on its object's location
// and turned about the vertical to face the camera, sized in world units by the image's
// resolution resource (LoadPSD). The visual-model table loads one for every ".psd" name; trees
// take an image model's texture and size and draw many of them at once.

#include <memory>

#include "world/Object.h"

namespace Render {
class Texture;
}

// The image model as trees and other objects use it.
class GStamp : public GModel {
public:
    // Of the rectangle's corners in drawing order: the image's first row at the top.
    static constexpr float TexCoords[8] = {0, 1, 1, 1, 1, 0, 0, 0};

    virtual float GetHeight() const = 0;  // world units
    virtual float GetWidth() const = 0;
    virtual Render::Texture* GetTexture() const = 0;
};

class GStampImp : public GStamp {
public:
    ~GStampImp() override;

    float GetHeight() const override { return height; }
    float GetWidth() const override { return width; }
    Render::Texture* GetTexture() const override { return texture.get(); }

    // The rectangle across the camera's view on the horizontal, alpha-tested. Its corners are
    // worked out once per view (view counter).
    void Render(View& view, int clipFlags) override;

    // The loader of the extension "psd": the image (through Utility::OpenFile) as a texture with
    // alpha and mip levels, 1 x 1 unless its resources give a size. Throws Error "Can't load image
    // '<name>'." when it cannot be read, and Render::NewTextureError with "  filename: <name>"
    // when its texture cannot be built.
    static GModel* Load(const char* fileName);

    // The corners drawn for the horizontal direction across the view whose depth axis (camera
    // z in the model's frame) is depthAxis: -half, +half, +half + up, -half + up, with
    // half = the direction across times width / 2; a depth axis straight up or down turns the
    // rectangle along x.
    static void Corners(const vec3& depthAxis, float width, float height, float corners[12]);

private:
    GStampImp(std::unique_ptr<Render::Texture> texture, float width, float height);

    std::unique_ptr<Render::Texture> texture;
    float height;
    float width;
    int lastViewCounter = -1;
    float corners[12] = {};
};
