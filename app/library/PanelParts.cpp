/*
 * Holds small builders for side panels, with no state between calls. A column widget gets its
 * margins from columnLayout, and darkDocument then wraps it in a scroll area on a dark background.
 * The other helpers style a button or a hint and trim a typed name.
 */
#include "app/library/PanelParts.hpp"

#include <QVBoxLayout>

#include "app/controls/SharedUI.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Symbols.hpp"

namespace panel_parts {

namespace {

constexpr double kHeaderSymbol = 13;
constexpr QSize kHeaderButton{24, 22};
constexpr double kHintSize = 11;
constexpr double kDocumentWhite = 0.11;
constexpr int kColumnInset = 14;
constexpr int kColumnTop = 12;
constexpr int kColumnSpacing = 12;

} // namespace

void headerButton(QPushButton* button, const char* symbol, const QString& tip, double tint)
{
    const QPixmap image = platform::ui::symbolPixmap(symbol, kHeaderSymbol, platform::ui::calibratedWhite(tint), 2);
    // Without a picture the button gets an empty icon but keeps its size and tooltip.
    button->setIcon(image.isNull() ? QIcon() : QIcon(image));
    button->setIconSize(QSize(int(kHeaderSymbol), int(kHeaderSymbol)));
    button->setFlat(true);
    button->setToolTip(tip);
    // The icon carries no text, so assistive tools need the tip as a name.
    button->setAccessibleName(tip);
    button->setFixedSize(kHeaderButton);
}

QLabel* hintLabel(const QString& text)
{
    QLabel* hint = wrappingLabel(text, kHintSize);
    QPalette palette = hint->palette();
    palette.setColor(QPalette::WindowText, platform::ui::tertiaryLabelColor());
    hint->setPalette(palette);
    return hint;
}

QScrollArea* darkDocument(QWidget* column)
{
    auto* document = new QWidget;
    // Without this flag the widget would not paint the Window colour set below.
    document->setAutoFillBackground(true);
    QPalette palette = document->palette();
    palette.setColor(QPalette::Window, platform::ui::calibratedWhite(kDocumentWhite));
    document->setPalette(palette);
    auto* documentLayout = new QVBoxLayout(document);
    documentLayout->setContentsMargins(0, 0, 0, 0);
    documentLayout->addWidget(column);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The document follows the width of the view, which matters because the horizontal scroll bar
    // is turned off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the document, and with it the column. The scroll area
    // itself has no parent yet, so the caller must place it.
    scroll->setWidget(document);
    return scroll;
}

QVBoxLayout* columnLayout(QWidget* column)
{
    // Installs the layout on the column, which must not have one already.
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(kColumnInset, kColumnTop, kColumnInset, 0);
    layout->setSpacing(kColumnSpacing);
    return layout;
}

QString trimmedName(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // Only spaces and tabs are trimmed, so a line break at either end stays. A text of blanks
    // alone moves start up to end and gives an empty name.
    while (start < end && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    // For two spaces, "A B" and a tab, start is 2 and end is 5, which leaves "A B" with its inner
    // space.
    return text.mid(start, end - start);
}

} // namespace panel_parts
