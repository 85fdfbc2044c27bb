// The LUTs tab: the library's rows under their folder rows, the hover preview of a LUT on the
// selected flow, the marks of the LUTs the clip uses, importing and revealing the library folder.

#include <QUrl>

#include "app/controls/SharedUI.hpp"
#include "app/library/LutFolderRow.hpp"
#include "app/library/LutImportPanel.hpp"
#include "app/shell/App.hpp"
#include "app/shell/Diagnostics.hpp"
#include "core/model/CubeLUT.hpp"
#include "platform/defaults/Defaults.hpp"
#include "platform/paths/Paths.hpp"
#include "platform/ui/Symbols.hpp"
#include "platform/urls/UrlOpener.hpp"

namespace {

constexpr double kRowSymbol = 14;
constexpr double kFolderIndent = 18;
constexpr double kEmptySize = 11;
// Marks a payload as a LUT file: "Film/Warm.cube" becomes "lut-file:Film/Warm.cube". A row gets
// the same string for itself and for its double-click handler.
constexpr const char* kPayloadPrefix = "lut-file:";

// For display only: "Film/Warm" is shown as "Film › Warm", while openLUTFolders and the stored
// list keep the form with the slash.
QString folderTitle(const std::string& folder) { return QString::fromStdString(folder).replace("/", " \u203a "); }

// A null pixmap gives nullopt, so the rows are built without a picture.
std::optional<QImage> rowSymbol()
{
    const QPixmap symbol = platform::ui::symbolPixmap("cube.transparent", kRowSymbol, Qt::black, 2);
    return symbol.isNull() ? std::nullopt : std::optional(symbol.toImage());
}

} // namespace

std::vector<lut_library::Entry> AppDelegate::lutLibrary() { return lut_library::list(CubeLUT::folder()); }

// Rebuilds the whole list from the library folder. A header is added wherever the folder differs
// from the entry before, so the listing has to keep a folder's entries together and put those
// without a folder first. Entries in "", "A", "A", "B" give a plain row, header A with 2 and
// header B with 1.
void AppDelegate::reloadLUTs()
{
    QBoxLayout* rows = lutList->boxLayout();
    while (QLayoutItem* item = rows->takeAt(0)) {
        // Later: a reload runs from inside a folder row's own press.
        if (QWidget* view = item->widget()) {
            // Hidden at once, because deleteLater() waits for the event loop and the old row would
            // stay visible beside the new ones until then.
            view->hide();
            view->deleteLater();
        }
        // takeAt() hands the layout item to the caller but leaves its widget alone, so each is
        // freed separately.
        delete item;
    }
    // Emptied before the early return below, so an empty library leaves no rows of the old list
    // behind.
    lutRows.clear();
    const std::vector<lut_library::Entry> entries = lutLibrary();
    if (entries.empty()) {
        rows->addWidget(wrappingLabel("No LUTs yet. Import .cube files or folders with +.", kEmptySize));
        return;
    }
    QPointer<AppDelegate> weak(this);
    const std::optional<QImage> symbol = rowSymbol();
    std::string folder;
    for (const lut_library::Entry& entry : entries) {
        if (entry.folder != folder) {
            // Counted over all entries, so a closed folder shows its number too.
            const auto count = std::count_if(entries.begin(), entries.end(),
                                             [&](const lut_library::Entry& e) { return e.folder == entry.folder; });
            auto* header =
                new LutFolderRow(folderTitle(entry.folder), int(count), openLUTFolders.contains(entry.folder));
            header->toggle = [weak, shown = entry.folder] {
                if (!weak)
                    return;
                // erase() returns 1 if the folder was open, which closes it, and 0 if it was
                // closed, which leads to the insert. The set is then stored for the next start.
                if (!weak->openLUTFolders.erase(shown))
                    weak->openLUTFolders.insert(shown);
                platform::Defaults::Array stored(weak->openLUTFolders.begin(), weak->openLUTFolders.end());
                platform::Defaults::standard().set("OpenLUTFolders", std::move(stored));
                weak->reloadLUTs();
            };
            rows->addWidget(header);
            folder = entry.folder;
        }
        // A closed folder keeps its header, but its files get no row and no place in lutRows.
        if (!entry.folder.empty() && !openLUTFolders.contains(entry.folder))
            continue;
        auto* row = new LibraryRow(QString::fromStdString(entry.name), symbol,
                                   QString::fromStdString(kPayloadPrefix + entry.file), true);
        row->setToolTip(QString::fromStdString(
            entry.file + "\nHover to preview; double-click to put it on the selected flow, or drag it onto a flow"));
        row->open = [weak, payload = kPayloadPrefix + entry.file] {
            if (!weak)
                return;
            // Without a valid selected flow, such as -1 or 2 with two flows, a new one is made
            // first. selectedFlow is read again afterwards, not captured before.
            if (weak->selectedFlow < 0 || weak->selectedFlow >= int(weak->flows().size()))
                weak->newFlow();
            weak->addLibraryItem(payload, weak->selectedFlow);
        };
        row->hover = [weak, entry](bool entered) {
            if (weak)
                weak->previewLUT(entered ? std::optional(entry) : std::nullopt);
        };
        row->setIndent(entry.folder.empty() ? 0 : kFolderIndent);
        rows->addWidget(row);
        lutRows.emplace_back(entry.file, row);
    }
    updateLUTsInUse();
}

// Shows the LUT on a copy of the clip's grade, kept in hoverGrade, so the project stays unchanged.
// No entry, no clip or a file CubeLUT cannot find ends the preview, with a render only if one was
// shown.
void AppDelegate::previewLUT(const std::optional<lut_library::Entry>& entry)
{
    if (!entry || project.clips.empty() || !CubeLUT::named(entry->file)) {
        if (hoverGrade) {
            hoverGrade.reset();
            requestRender();
        }
        return;
    }
    Grade grade = project.clips[size_t(current())].grade;
    std::vector<Flow> flows = grade.flows.value_or(std::vector<Flow>{});
    size_t index = size_t(selectedFlow);
    // A selection outside the list previews on an extra flow at the end: with two flows and
    // selectedFlow -1, index becomes 2.
    if (selectedFlow < 0 || index >= flows.size()) {
        Flow added;
        added.tools = {Flow::lut};
        flows.push_back(added);
        index = flows.size() - 1;
    }
    Flow& shown = flows[index];
    // Keeps the strength of the LUT being replaced: one at 0.4 is previewed at 0.4, and a flow
    // without a LUT uses 1.0.
    const double intensity = shown.settings.lut ? shown.settings.lut->intensity : 1.0;
    shown.settings.lut = CustomLUT{entry->file, entry->name, intensity, std::nullopt};
    if (std::find(shown.tools.begin(), shown.tools.end(), Flow::lut) == shown.tools.end())
        shown.tools.emplace_back(Flow::lut);
    grade.flows = std::move(flows);
    hoverGrade = std::move(grade);
    requestRender();
}

// Reads the clip's own grade, not hoverGrade, so hovering over a LUT does not mark it as used.
void AppDelegate::updateLUTsInUse()
{
    if (project.clips.empty())
        return;
    std::set<std::string> used;
    for (const Flow& flow : project.clips[size_t(current())].grade.flows.value_or(std::vector<Flow>{}))
        if (flow.settings.lut)
            used.insert(flow.settings.lut->file);
    for (const auto& [file, row] : lutRows)
        if (row)
            row->setLit(used.contains(file));
}

void AppDelegate::importLUTs()
{
    auto* panel = new LutImportPanel(sheetWindow());
    // open() returns at once, so the panel has to outlive this method and deletes itself when
    // closed.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<AppDelegate> weak(this);
    connect(panel, &QFileDialog::accepted, this, [weak, panel] {
        if (weak)
            weak->importLUTFiles(panel->chosen());
    });
    panel->open();
}

// The chosen paths are expanded to single files, and each is installed through the callback. The
// list is reloaded even if some failed, so those that did arrive show up.
void AppDelegate::importLUTFiles(const std::vector<std::filesystem::path>& chosen)
{
    const lut_library::ImportResult result = lut_library::importFiles(
        lut_library::importedFiles(chosen), [](const std::filesystem::path& file) { CubeLUT::install(file); });
    reloadLUTs();
    status->setText(lut_library::statusText(result));
    if (!result.failed.empty())
        Diagnostics::problem("LUT import: could not read " + lut_library::failedNames(result));
}

void AppDelegate::revealLUTs()
{
    std::error_code ignored;
    // Created first so that there is a folder to show before the first import. An error is dropped
    // and opening is still tried.
    platform::paths::createPrivateFolder(CubeLUT::folder(), ignored);
    platform::urls::open(
        QUrl::fromLocalFile(QString::fromStdString(CubeLUT::folder().string())).toString().toStdString());
}
