// The process entry of the wrapper program.

#include <QApplication>

#include "wrapper/WrapperAlert.hpp"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    return wrapper::showWrapperAlert();
}
