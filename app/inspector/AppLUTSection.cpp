// The Custom LUT section: the LUT file chosen from Final Cut's LUT folders or from disk, its
// intensity and its interpolation.

#include <QComboBox>
#include <QFileDialog>
#include <QMenu>

#include "app/controls/ElidedLabel.hpp"
#include "app/controls/MasterSliderCell.hpp"
#include "app/inspector/InspectorLook.hpp"
#include "app/inspector/LutMenu.hpp"
#include "app/shell/App.hpp"
#include "app/shell/Diagnostics.hpp"
#include "app/timeline/SheetAlert.hpp"
#include "core/model/CubeLUT.hpp"
#include "platform/paths/Paths.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Fonts.hpp"

namespace {

constexpr double kNameWhite = 0.86;
// Serves both as the text shown without a LUT and as the least width of the name label, so the two
// stay in step.
constexpr const char* kNoLUT = "No LUT loaded";

void addEntries(AppDelegate& app, QMenu* menu, const std::vector<inspector::LutMenuEntry>& entries)
{
    for (const inspector::LutMenuEntry& entry : entries) {
        if (entry.file) {
            // The path is copied into the action because the entries are local to rebuildLUTMenu
            // and are gone by the time the user picks one.
            const std::filesystem::path file = *entry.file;
            menu->addAction(entry.title, &app, [&app, file] { app.useLUT(file); });
        } else {
            // An entry without a file becomes a submenu filled by the same function, so nested
            // folders keep their depth.
            QMenu* sub = menu->addMenu(entry.title);
            addEntries(app, sub, entry.children);
        }
    }
}

// An invalid flow and a flow without a LUT both give nullopt, so syncLUT treats them alike.
std::optional<CustomLUT> selectedLUT(AppDelegate& app)
{
    if (!app.flowEditor().validFlow(app.selectedFlow))
        return std::nullopt;
    return app.selectedSettings().lut;
}

} // namespace

std::filesystem::path AppDelegate::finalCutLUTFolder() { return platform::paths::applicationSupport("ProApps"); }

StackView* AppDelegate::makeLUTSection()
{
    // A long name gives way before the chooser, but never below the whole "No LUT loaded".
    if (auto* name = dynamic_cast<ElidedLabel*>(lutName.get()))
        name->setLeast(kNoLUT);
    lutChooser->setText("Choose…");
    lutChooser->setFont(platform::ui::systemFont(11));
    lutChooser->setToolTip("Choose one of Final Cut's LUTs, or a .cube from disk");
    // The menu is refilled each time it is about to open, so LUTs added while the app runs appear.
    // The call below fills it once beforehand.
    QObject::connect(lutChooser->menu(), &QMenu::aboutToShow, this, [this] { rebuildLUTMenu(); });
    rebuildLUTMenu();
    StackView* chooserLine = inspector_look::captionLine(lutName, lutChooser, 8);

    MasterSliderCell::install(lutIntensity, 10);
    lutIntensity->setRange(0, 100);
    lutIntensity->setDoubleValue(100);
    lutIntensity->setFixedHeight(18);
    lutIntensity->setAccessibleName("LUT Intensity");
    lutIntensity->setToolTip("LUT intensity: 0% leaves the image as it comes in, 100% applies the whole LUT");
    QPointer<AppDelegate> weak(this);
    lutIntensity->action = [weak] {
        if (weak)
            weak->changeLUTIntensity(weak->lutIntensity);
    };
    lutIntensity->onReset = [weak] {
        if (!weak)
            return;
        // Setting the slider and then calling the handler sends a reset down the same path as a
        // drag.
        weak->lutIntensity->setDoubleValue(100);
        weak->changeLUTIntensity(weak->lutIntensity);
    };
    lutIntensityField->step = 0.5;
    lutIntensityField->decimals = 2;
    lutIntensityField->range = {0, 100};
    lutIntensityField->action = [weak] {
        if (weak)
            weak->changeLUTIntensity(weak->lutIntensityField);
    };
    inspector_look::styleValueField(lutIntensityField, 54);
    lutIntensityField->setToolTip("Intensity in %: drag to change (Option for fine steps), click to type");
    StackView* intensityLine = inspector_look::captionLine(fieldCaption("Intensity"), lutIntensityField);

    // The order of the items matters: changeLUTInterpolation and syncLUT both take index 1 as
    // Tetrahedral.
    lutInterpolation = toolPopup({"Trilinear", "Tetrahedral"},
                                 "Interpolation: Trilinear (the usual default) or Tetrahedral (smoother between the "
                                 "LUT's points)",
                                 0, &AppDelegate::changeLUTInterpolation);
    StackView* interpolationLine = inspector_look::captionLine(fieldCaption("Interpolation"), lutInterpolation);

    StackView* fileBlock = stack({fieldCaption("LUT File"), chooserLine, interpolationLine}, true, 6);
    fileBlock->setCustomSpacing(10, chooserLine);
    inspector_look::fillWidth(fileBlock);
    StackView* blendBlock = stack({intensityLine, lutIntensity}, true, 3);
    inspector_look::fillWidth(blendBlock);
    StackView* body = groupedBody("LUT", {fileBlock, blendBlock}, {{std::nullopt, 0, 1}, {"Global Blend", 1, 2}});
    // Two different clean-ups are passed. The first removes the LUT from the grade; the second
    // keeps the file and the interpolation and only puts the intensity back to 1.0. Without a LUT
    // the second makes no edit at all.
    return collapsibleSection(
        "cube.transparent", "Custom LUT", body, {Flow::lut}, [](Grade& grade) { grade.lut.reset(); },
        [weak] {
            if (!weak || !weak->selectedSettings().lut)
                return;
            weak->editTool(Flow::lut, [](Grade& grade) {
                if (grade.lut)
                    grade.lut->intensity = 1.0;
            });
        });
}

void AppDelegate::rebuildLUTMenu()
{
    QMenu* menu = lutChooser->menu();
    if (!menu)
        return;
    menu->clear();
    const std::filesystem::path folder = finalCutLUTFolder();
    const std::vector<inspector::LutMenuEntry> custom = inspector::lutEntries(folder / "Custom LUTs");
    // The first line is a disabled caption, present even when the folder gives no entries. Camera
    // LUTs get a submenu only when there are some.
    menu->addAction(custom.empty() ? "No LUTs imported in Final Cut" : "Final Cut · Custom LUTs")->setEnabled(false);
    addEntries(*this, menu, custom);
    const std::vector<inspector::LutMenuEntry> camera = inspector::lutEntries(folder / "Camera LUTs");
    if (!camera.empty())
        addEntries(*this, menu->addMenu("Final Cut · Camera LUTs"), camera);
    menu->addSeparator();
    menu->addAction("Load from Disk…", this, [this] { loadLUT(); });
}

void AppDelegate::loadLUT()
{
    auto* dialog = new QFileDialog(sheetWindow(), "Choose a 3D .cube LUT for this flow");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter("3D LUT (*.cube *.CUBE)");
    QPointer<AppDelegate> weak(this);
    QObject::connect(dialog, &QFileDialog::fileSelected, this, [weak](const QString& file) {
        if (weak && !file.isEmpty())
            weak->useLUT(file.toStdString());
    });
    // open returns at once and the choice arrives later through fileSelected. Cancelling sends no
    // such signal, so the grade stays as it is, and the dialog deletes itself on closing.
    dialog->open();
}

// Installs the file first and edits the grade only if that worked. A failure shows the reason in
// an alert and leaves the LUT in use untouched.
void AppDelegate::useLUT(const std::filesystem::path& file)
{
    std::string installed;
    try {
        installed = CubeLUT::install(file);
    } catch (const std::exception& error) {
        const std::string message = Diagnostics::problem("Could not load " + file.filename().string());
        showSheetAlert(sheetWindow(), QString::fromStdString(message), QString::fromStdString(error.what()),
                       "lutAlert");
        return;
    }
    const std::string name = file.filename().string();
    // The edit borrows both strings by reference, so it has to run before this method returns.
    editTool(Flow::lut, [&installed, &name](Grade& grade) {
        // Replacing a LUT keeps its intensity: one set to 0.4 passes 0.4 to the next. A first LUT
        // starts at 1.0.
        const double intensity = grade.lut ? grade.lut->intensity : 1.0;
        grade.lut = CustomLUT{installed, name, intensity, std::nullopt};
    });
}

void AppDelegate::changeLUTIntensity(QWidget* sender)
{
    const std::optional<double> value = inspector::senderValue(sender);
    // The sender may be the slider or the field. Without a readable value or a LUT to change,
    // syncLUT puts the controls back to what the grade holds.
    if (!value || !selectedSettings().lut) {
        syncLUT();
        return;
    }
    const double intensity = inspector::lutIntensity(*value);
    editTool(Flow::lut, [intensity](Grade& grade) {
        if (grade.lut)
            grade.lut->intensity = intensity;
    });
}

void AppDelegate::changeLUTInterpolation(QWidget* sender)
{
    const auto* popup = dynamic_cast<const QComboBox*>(sender);
    if (!popup || !selectedSettings().lut) {
        syncLUT();
        return;
    }
    const bool tetrahedral = popup->currentIndex() == 1;
    editTool(Flow::lut, [tetrahedral](Grade& grade) {
        // Trilinear is stored as no value rather than false; syncLUT reads both the same way.
        if (grade.lut)
            grade.lut->tetrahedral = tetrahedral ? std::optional(true) : std::nullopt;
    });
}

void AppDelegate::syncLUT()
{
    updateLUTsInUse();
    const std::optional<CustomLUT> lut = selectedLUT(*this);
    if (lutInterpolation) {
        // Comparing an empty optional with true gives false, so a LUT with no stored choice shows
        // as Trilinear.
        lutInterpolation->setCurrentIndex(lut && lut->tetrahedral == true ? 1 : 0);
        lutInterpolation->setEnabled(lut.has_value());
    }
    double shown = 100;
    if (lut) {
        const QString name = QString::fromStdString(lut->name);
        // A null result means the stored file cannot be loaded. The name then turns red and the
        // tooltip says so, but the LUT stays in the grade and its controls stay enabled.
        const bool loads = CubeLUT::named(lut->file) != nullptr;
        lutName->setText(name);
        lutName->setToolTip(loads ? name : name + ": the LUT file is missing");
        inspector_look::setTextColor(
            lutName, loads ? platform::ui::calibratedWhite(kNameWhite) : platform::ui::calibratedRGB(1, 0.27, 0.23));
        // The grade stores a fraction and the controls show percent, so 0.4 appears as 40. Without
        // a LUT they show 100 and are disabled.
        shown = lut->intensity * 100;
    } else {
        lutName->setText(kNoLUT);
        lutName->setToolTip({});
        inspector_look::setTextColor(lutName, platform::ui::secondaryLabelColor());
    }
    lutIntensity->setEnabled(lut.has_value());
    lutIntensityField->setEnabled(lut.has_value());
    inspector::showRow(lutIntensity, lutIntensityField, shown, inspector::rowText(shown, 2));
}
