#pragma once
// An alert with one OK button, shown window-modal on its window (application-modal without one)
// without waiting for it; it deletes itself when closed and nothing follows its closing.

#include <QString>

class QMessageBox;
class QWidget;

QMessageBox* showSheetAlert(QWidget* window, const QString& message, const QString& details = {},
                            const QString& name = {});
