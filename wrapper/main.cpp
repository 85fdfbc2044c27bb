// The process entry of the wrapper program.

#include <QApplication>
#include <cstdio>

#include "platform/ui/Display.hpp"
#include "wrapper/WrapperAlert.hpp"

int main(int argc, char** argv)
{
    // Without a display the alert cannot be shown: its text goes to the terminal instead, and the
    // program ends as it does after the alert.
    if (!platform::ui::hasDisplay()) {
        std::fprintf(stderr, "quorin-pro-cst: no display to show the alert on (%s)\n%s\n",
                     platform::ui::kNoDisplayReason, wrapper::kWhereToFind);
        return 0;
    }
    QApplication application(argc, argv);
    return wrapper::showWrapperAlert();
}
