/*
 * Builds the button column and styles each button by whether its kind is selected, used or
 * neither. Segment i stands for entry i of both allCases() and titles, so the two must keep the
 * same order and length.
 */
#include "app/controls/HueModePicker.hpp"

#include "platform/ui/Colors.hpp"

namespace {

constexpr int kButtonWidth = 34;
constexpr int kTitleSize = 11;
constexpr int kBold = 700;
constexpr int kSemibold = 600;
constexpr int kFirstSelected = 1; // Hue vs Sat

using platform::ui::calibratedWhite;

} // namespace

HueModePicker::HueModePicker(QWidget* parent) : SegmentColumn(kFirstSelected, parent)
{
    const std::vector<HueCurveKind> kinds = hueCurveKind::allCases();
    for (size_t i = 0; i < kinds.size(); ++i) {
        const QString name = QString::fromLatin1(json::storedName(kinds[i]));
        addButton(QString::fromLatin1(titles[i]), kButtonWidth, name)->setToolTip(name);
    }
    setSelectedSegment(kFirstSelected);
}

void HueModePicker::setUsed(const std::set<HueCurveKind>& used)
{
    m_used = used;
    restyle();
}

// at() throws for a segment outside the list; an index of -1 turns into a huge size_t and throws
// too.
HueCurveKind HueModePicker::kind() const { return hueCurveKind::allCases().at(static_cast<size_t>(selectedSegment())); }

void HueModePicker::restyle()
{
    const std::vector<HueCurveKind> kinds = hueCurveKind::allCases();
    for (size_t i = 0; i < buttons().size(); ++i) {
        // Selection is tested first, so a selected kind looks the same whether or not it holds an
        // edit.
        if (static_cast<int>(i) == selectedSegment())
            style(buttons()[i], calibratedWhite(0.92), Qt::black, kTitleSize, kBold);
        else if (m_used.count(kinds[i]) != 0)
            style(buttons()[i], calibratedWhite(0.16), calibratedWhite(0.95), kTitleSize, kBold);
        else
            style(buttons()[i], calibratedWhite(0.16), calibratedWhite(0.55), kTitleSize, kSemibold);
    }
}
