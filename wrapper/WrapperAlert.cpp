/*
 * Fills a message box with fixed texts and runs it modally.
 */
#include "wrapper/WrapperAlert.hpp"

#include <QMessageBox>

namespace wrapper {

void fillWrapperAlert(QMessageBox& alert)
{
    alert.setWindowTitle(QStringLiteral("Quorin Pro CST"));
    alert.setText(QStringLiteral("Quorin Pro CST"));
    alert.setInformativeText(QString::fromUtf8(kWhereToFind));
    // Clears the standard buttons, leaving the OK added next as the only one; Enter triggers it.
    alert.setStandardButtons(QMessageBox::NoButton);
    alert.setDefaultButton(alert.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
}

int showWrapperAlert()
{
    QMessageBox alert;
    fillWrapperAlert(alert);
    alert.exec();
    return 0;
}

} // namespace wrapper
