#pragma once
// The pointer images and icons of the menus and the riding screens: light shapes with a dark
// outline on a transparent ground, anti-aliased, drawn from a few polygons, discs and rings.

#include <memory>

#include "core/Bitmap.h"

namespace PointerImages {

// "cursor.psd": the menu cursor, 16 x 16, a triangle pointing right at the item.
std::unique_ptr<bitmap32> MenuCursor();
// "arrow-cursor.psd": 32 x 32, an arrow whose tip is the image's centre (the game centres it).
std::unique_ptr<bitmap32> ArrowCursor();
// "cross-cursor.psd": 32 x 32, cross hairs around the centre.
std::unique_ptr<bitmap32> CrossCursor();
// "mapcursor.psd": 32 x 32, an arrow whose tip is the top left pixel (the map draws it there).
std::unique_ptr<bitmap32> MapCursor();
// "dropmarker.psd": 32 x 32, a red ring and dot around the centre.
std::unique_ptr<bitmap32> DropMarker();
// "rewind-icon.psd": 32 x 32, two triangles pointing left.
std::unique_ptr<bitmap32> RewindIcon();

}  // namespace PointerImages
