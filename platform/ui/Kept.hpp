#pragma once
// A widget its owner keeps for its whole life, wherever it is shown. While the widget has no parent
// the Kept deletes it at the end; once a layout or window took it, that parent deletes it, and the
// Kept only forgets it (the pointer turns null when the widget goes).

#include <QPointer>
#include <QWidget>

namespace platform::ui {

template<typename T> class Kept {
public:
    explicit Kept(T* widget) : m_widget(widget) { }
    ~Kept()
    {
        if (m_widget && m_widget->parent() == nullptr)
            delete m_widget.data();
    }
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;

    T* get() const { return m_widget.data(); }
    T* operator->() const { return m_widget.data(); }
    T& operator*() const { return *m_widget; }
    operator T*() const { return m_widget.data(); }

private:
    QPointer<T> m_widget;
};

} // namespace platform::ui
