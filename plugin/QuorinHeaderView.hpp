#pragma once
// The header the Clip and Timeline effects show in the host's inspector: the product's logo (or
// its name when the logo cannot be loaded) and the effect's kind.

#include <QString>
#include <QWidget>

class QuorinHeaderView : public QWidget {
public:
    // kind: "Clip" or "Timeline".
    explicit QuorinHeaderView(const QString& kind, QWidget* parent = nullptr);
};
