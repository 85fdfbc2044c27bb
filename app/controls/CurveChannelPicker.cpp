/*
 * Fills a segment column with one button per curve channel and colours them by selection.
 */
#include "app/controls/CurveChannelPicker.hpp"

#include <array>

#include "app/controls/ToneCurveView.hpp"
#include "app/controls/ToolTitle.hpp"
#include "core/model/JsonCoding.hpp"
#include "core/model/ToneCurve.hpp"
#include "platform/ui/Colors.hpp"

namespace {

constexpr std::array<const char*, 4> kTitles{"Y", "R", "G", "B"};
constexpr int kButtonWidth = 26;
constexpr int kTitleSize = 12;
constexpr int kBold = 700;
constexpr int kSemibold = 600;

} // namespace

CurveChannelPicker::CurveChannelPicker(QWidget* parent) : SegmentColumn(0, parent)
{
    const std::vector<CurveChannel> channels = json::allCases<CurveChannel>();
    // Titles are matched to channels by position, so the enum's cases must follow the order of
    // kTitles and not outnumber it.
    for (size_t i = 0; i < channels.size(); ++i)
        addButton(QString::fromLatin1(kTitles[i]), kButtonWidth,
                  QString::fromStdString(toolTitle(json::storedName(channels[i])) + " curve"));
    setSelectedSegment(0);
}

// The selected button is filled with its channel's colour under black text; the others put that
// colour on the text over dark gray. Looping over the buttons keeps a call made before all exist
// in range.
void CurveChannelPicker::restyle()
{
    const std::vector<CurveChannel> channels = json::allCases<CurveChannel>();
    for (size_t i = 0; i < buttons().size(); ++i) {
        const QColor c = ToneCurveView::color(channels[i]);
        if (static_cast<int>(i) == selectedSegment())
            style(buttons()[i], c, Qt::black, kTitleSize, kBold);
        else
            style(buttons()[i], platform::ui::calibratedWhite(0.16), c, kTitleSize, kSemibold);
    }
}
