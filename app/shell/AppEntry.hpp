#pragma once
// The application's entry: carries the earlier product's settings and files over, starts the log,
// installs the one controller and runs the application until it quits.

struct Mirandel {
    // Returns the exit status: 0 after a normal quit, 1 when there is no display to run on.
    static int main(int argc, char** argv);
};
