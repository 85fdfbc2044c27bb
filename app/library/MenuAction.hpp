#pragma once
// Menu items that run a closure: the closure is held by a MenuAction object that the item owns, so
// it lives exactly as long as the item.

#include <QAction>
#include <QIcon>
#include <QObject>
#include <QString>
#include <functional>

class MenuAction : public QObject {
public:
    MenuAction(std::function<void()> run, QObject* parent) : QObject(parent), m_run(std::move(run)) { }
    void run() const
    {
        if (m_run)
            m_run();
    }

private:
    const std::function<void()> m_run;
};

// An item titled `title` with its closure; only an enabled item runs it when triggered.
QAction* menuItem(const QString& title, const QIcon& image, bool enabled, std::function<void()> run,
                  QObject* parent = nullptr);
// Runs the item's MenuAction; anything else is ignored.
void runMenuAction(const QAction* item);
