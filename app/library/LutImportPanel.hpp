#pragma once
// The import panel of the LUT library: chooses several .cube files or folders at once. The
// standard file panel takes either files or one folder; this one accepts any chosen mix.

#include <QFileDialog>
#include <filesystem>
#include <vector>

class LutImportPanel : public QFileDialog {
public:
    explicit LutImportPanel(QWidget* parent);

    // The chosen files and folders, in the order of the list.
    std::vector<std::filesystem::path> chosen() const;

public slots:
    // Accepts whatever is chosen, folders included; nothing chosen keeps the panel open.
    void accept() override;
};
