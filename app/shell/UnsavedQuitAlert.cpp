/*
 * Asks in a warning box whether to quit despite a failed save, and blocks until the box is
 * answered. Only a click on the destructive button gives true.
 */
#include "app/shell/UnsavedQuitAlert.hpp"

#include <QMessageBox>
#include <QPushButton>

bool quitWithoutSaving(QWidget* window, const std::string& failure)
{
    QMessageBox alert(QMessageBox::Warning, "Quorin Pro", "The project could not be saved.", QMessageBox::NoButton,
                      window);
    alert.setObjectName("unsavedQuit");
    alert.setInformativeText(QString::fromStdString("Could not write " + failure +
                                                    ". If you quit now, the changes since the last save are lost."));
    QPushButton* stay = alert.addButton("Stay", QMessageBox::RejectRole);
    QPushButton* quit = alert.addButton("Quit Anyway", QMessageBox::DestructiveRole);
    alert.setDefaultButton(stay);
    // Escape or closing the box counts as Stay, so dismissing the question keeps the application
    // open.
    alert.setEscapeButton(stay);
    alert.exec();
    return alert.clickedButton() == quit;
}
