#pragma once
// The application's entry: carries the earlier product's settings and files over, starts the log,
// installs the one controller and runs the application until it quits.

#include <memory>

class AppDelegate;

struct Mirandel {
    // Returns the exit status: 0 after a normal quit, 1 when there is no display to run on.
    static int main(int argc, char** argv);
    // The controller, made after the application took its dark look: the views it makes with it
    // take that look's palette and font from the start.
    static std::unique_ptr<AppDelegate> makeController();
};
