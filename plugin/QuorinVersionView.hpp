#pragma once
// The line with the service's version and a badge shown while the application has announced an
// update; clicking the badge opens the application's update page.

#include <QString>
#include <QTimer>
#include <QWidget>

class QLabel;
class QToolButton;

class QuorinVersionView : public QWidget {
public:
    // How often the badge follows the application's update notice while the view is shown.
    static constexpr int kRefreshMilliseconds = 5000;

    // version: the service's short version; empty shows "?".
    explicit QuorinVersionView(const QString& version, QWidget* parent = nullptr);

    // Shows the badge while the update notice exists, just right of the version text.
    void refresh();
    void openUpdate();

    QLabel* versionLabel() const { return m_version; }
    QToolButton* cloud() const { return m_cloud; }
    const QTimer& timer() const { return m_timer; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLabel* m_version = nullptr;
    QToolButton* m_cloud = nullptr;
    QTimer m_timer;
};
