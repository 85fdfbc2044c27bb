// The plug-in's side of the link for tests across processes: sends one frame of the given size and
// time for an instance, through the service's own frame queue, and exits once it is written.
//   plugin_link_peer send-frame INSTANCE WIDTH HEIGHT TIME

#include <QCoreApplication>
#include <cmath>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <Imath/half.h>

#include "plugin/MirandelBridge.hpp"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 6 || std::string(argv[1]) != "send-frame") {
        std::cerr << "usage: plugin_link_peer send-frame INSTANCE WIDTH HEIGHT TIME\n";
        return 64;
    }
    const int width = std::stoi(argv[3]), height = std::stoi(argv[4]);
    const double time = std::stod(argv[5]);
    // Red is the row number from the bottom, green the column.
    std::vector<Imath::half> pixels;
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            pixels.insert(pixels.end(),
                          {Imath::half(float(row)), Imath::half(float(x)), Imath::half(0.f), Imath::half(1.f)});
    std::vector<std::byte> bytes(pixels.size() * sizeof(Imath::half));
    std::memcpy(bytes.data(), pixels.data(), bytes.size());
    MirandelBridge::sendFrame(bytes, width, height, argv[2], time);
    MirandelBridge::waitForFrames();
    return 0;
}
