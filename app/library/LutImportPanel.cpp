/*
 * Adapts Qt's own file dialog so that files and folders can be selected together and returned as
 * paths.
 */
#include "app/library/LutImportPanel.hpp"

#include <QAbstractItemView>
#include <QFileSystemModel>

LutImportPanel::LutImportPanel(QWidget* parent) : QFileDialog(parent, "Choose .cube LUTs or folders of LUTs")
{
    // Has to come before the search for item views below, since those views belong to Qt's own
    // dialog and not to a native one.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFiles);
    setNameFilters({"LUTs (*.cube *.CUBE)", "All files (*)"});
    setLabelText(QFileDialog::Accept, "Import");
    setWindowModality(Qt::WindowModal);
    // Folders can be chosen beside files.
    for (QAbstractItemView* view : findChildren<QAbstractItemView*>())
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

std::vector<std::filesystem::path> LutImportPanel::chosen() const
{
    std::vector<std::filesystem::path> paths;
    for (const QString& file : selectedFiles())
        paths.emplace_back(file.toStdString());
    return paths;
}

void LutImportPanel::accept()
{
    const QStringList files = selectedFiles();
    // A selection of just the folder being shown counts as nothing chosen.
    if (files.isEmpty() || (files.size() == 1 && QFileInfo(files.front()) == QFileInfo(directory().path())))
        return;
    // Calls QDialog directly because QFileDialog::accept would open a chosen folder instead of
    // returning it.
    QDialog::accept();
}
