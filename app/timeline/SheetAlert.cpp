/*
 * Builds a warning box on the heap and opens it without blocking, so the returned pointer is good
 * only until the user closes the box.
 */
#include "app/timeline/SheetAlert.hpp"

#include <QMessageBox>

QMessageBox* showSheetAlert(QWidget* window, const QString& message, const QString& details, const QString& name)
{
    auto* alert = new QMessageBox(QMessageBox::Warning, "Quorin Pro", message, QMessageBox::Ok, window);
    alert->setObjectName(name);
    if (!details.isEmpty())
        alert->setInformativeText(details);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    alert->open();
    return alert;
}
