// The process entry of the application.

#include "app/shell/AppEntry.hpp"

int main(int argc, char** argv) { return Mirandel::main(argc, argv); }
