/*
 * Has the game loop draw one frame into a PPM file and reads that file back as pixels.
 */
#include "support/SavedFrame.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/GameLoopFrame.h"
#include "core/Config.h"

namespace TestWindow {

Frame SavedFrame(const std::string& path) {
    Config::SetString("SaveFramePPM", path.c_str());
    GameLoop::Frame();
    Frame frame;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    in >> magic >> frame.width >> frame.height >> maximum;
    in.get();
    // When the file cannot be opened the sizes stay 0, so nothing is read and the checks below
    // report it.
    frame.rgb.resize(static_cast<size_t>(frame.width) * frame.height * 3);
    in.read(reinterpret_cast<char*>(frame.rgb.data()), static_cast<std::streamsize>(frame.rgb.size()));
    EXPECT_EQ(magic, "P6");
    EXPECT_TRUE(in.good()) << path;
    return frame;
}

}  // namespace TestWindow
