/*
 * Walks a widget tree and notes the controls that lack a tool tip or a readable name, then turns
 * the notes into a text report. walk appends to the caller's list, so several windows and tab
 * pages can be gathered before one call of report.
 */
#include "app/shell/ControlAudit.hpp"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabBar>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include <cxxabi.h>

namespace ControlAudit {

namespace {

// The toolkit's own parts of a compound view (scroll bars of scroll views, a pop-up's list, a tab
// bar's scroll arrows) belong to that view, which answers for them.
bool isPart(const QWidget* view) { return qobject_cast<const QScrollBar*>(view) != nullptr; }
// Stops the descent below these views; walk checks the view itself first.
bool keepsItsParts(const QWidget* view)
{
    return qobject_cast<const QComboBox*>(view) != nullptr || qobject_cast<const QTabBar*>(view) != nullptr;
}

// A read-only line edit just displays text, so it isn't held to the rules for controls.
bool isControl(const QWidget* view)
{
    if (isPart(view))
        return false;
    if (const auto* field = qobject_cast<const QLineEdit*>(view))
        return !field->isReadOnly();
    return qobject_cast<const QAbstractButton*>(view) || qobject_cast<const QAbstractSlider*>(view) ||
        qobject_cast<const QComboBox*>(view) || qobject_cast<const QAbstractSpinBox*>(view);
}

// The text a control shows can stand in for its accessible name; sliders, spin boxes and fields
// have none here.
QString title(const QWidget* control)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (const auto* popUp = qobject_cast<const QComboBox*>(control))
        return popUp->currentText();
    return {};
}

} // namespace

// Gives the dynamic type without its namespaces: "a::b::Panel" becomes "Panel". If demangling
// fails, the raw name is used.
std::string typeName(const QObject* object)
{
    const char* mangled = typeid(*object).name();
    int status = 0;
    // The demangler allocates with malloc, so the buffer must be released with free.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    if (const auto colons = name.rfind("::"); colons != std::string::npos)
        name.erase(0, colons + 2);
    return name;
}

void walk(const QWidget* view, const std::string& path, std::vector<std::string>& lines)
{
    if (isControl(view)) {
        const QString tip = view->toolTip();
        const QString name = view->accessibleName();
        const QString label = title(view);
        // A tip is required, and besides it a name or a title. A button "OK" without a tip is
        // reported; so is a slider with a tip but no name.
        if (tip.isEmpty() || (name.isEmpty() && label.isEmpty()))
            lines.push_back(typeName(view) + " title='" + label.toStdString() + "' tip='" + tip.toStdString() +
                            "' name='" + name.toStdString() + "' in " + path);
    }
    if (keepsItsParts(view))
        return;
    // The path grows by one type name per level, so a reported control can be found from its
    // ancestors.
    const std::string inside = path + "/" + typeName(view);
    for (const QObject* child : view->children())
        if (child->isWidgetType())
            walk(static_cast<const QWidget*>(child), inside, lines);
}

std::string report(const std::vector<std::string>& lines)
{
    std::string text = "AUDIT " + std::to_string(lines.size()) + " controls\n";
    for (const std::string& line : lines)
        text += "AUDIT " + line + "\n";
    return text;
}

} // namespace ControlAudit
