#pragma once
// The controller's state that the clips, stills and LUT library own: the clip strip and the clip
// groups, the stills panel and the LUT library page, and the grade shown while one is hovered.

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QWidget>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/controls/SharedUI.hpp"
#include "app/controls/StackView.hpp"
#include "app/library/ClipStripView.hpp"
#include "app/library/LibraryRow.hpp"
#include "app/library/StillsGrid.hpp"
#include "app/library/WipeView.hpp"
#include "core/model/Grade.hpp"
#include "core/model/Uuid.hpp"
#include "platform/defaults/Defaults.hpp"
#include "platform/ui/Kept.hpp"

namespace app_state {

using platform::ui::Kept;

// The folders stored under "OpenLUTFolders", each once.
inline std::set<std::string> storedOpenLUTFolders()
{
    std::set<std::string> folders;
    if (const auto stored = platform::Defaults::standard().arrayValue("OpenLUTFolders"))
        for (const platform::Defaults::Value& value : *stored)
            if (const auto* text = value.get<std::string>())
                folders.insert(*text);
    return folders;
}

struct ClipStrip {
    Kept<ClipStripView> clipStrip{new ClipStripView};
    // The strip's scroll view, whose height follows the strip's.
    QPointer<QScrollArea> clipScroll;
    // Clips picked with Ctrl or Shift besides the selected one.
    std::set<Uuid> pickedClips;
};

struct ClipGroups {
    QPointer<QWidget> groupsView;
    Kept<StackView> groupList{new StackView};
    Kept<QLineEdit> groupNameField{new QLineEdit};
    Kept<QPushButton> groupColorButton{new QPushButton};
    Kept<QPushButton> groupsAddButton{new QPushButton};
    Kept<QPushButton> groupsDeleteButton{new QPushButton};
    std::set<Uuid> openGroups;

protected:
    // Read with selectedGroup(), set with setSelectedGroup(): a change ends an edit of the group name.
    std::optional<Uuid> m_selectedGroup;
};

struct Stills {
    Kept<QPushButton> grabStillButton{new QPushButton};
    Kept<QPushButton> applyStillButton{new QPushButton};
    Kept<QPushButton> deleteStillButton{new QPushButton};
    Kept<QLineEdit> stillLabel{new QLineEdit};
    std::optional<Uuid> stillLabelID;
    Kept<QPushButton> stillsTab{new QPushButton("Stills")};
    Kept<QPushButton> lutsTab{new QPushButton("LUTs")};
    Kept<QLabel> stillsTitle{label("Stills", 14, accent())};
    QPointer<QWidget> stillsGallery;
    // The grade shown instead of the selected one while a still or library LUT is hovered.
    std::optional<Grade> hoverGrade;
    // The stills panel (app/library/AppStills.cpp).
    Kept<StillsGrid> stillsGrid{new StillsGrid};
    // The player's wipe overlay.
    Kept<WipeView> wipeView{new WipeView};
};

struct LutLibrary {
    QPointer<QWidget> lutsPanel;
    Kept<StackView> lutList{new StackView};
    std::set<std::string> openLUTFolders = storedOpenLUTFolders();
    Kept<QPushButton> importLUTButton{new QPushButton};
    Kept<QPushButton> revealLUTsButton{new QPushButton};
    // The shown LUT rows with their files, in list order (app/library/AppLutLibrary.cpp).
    std::vector<std::pair<std::string, QPointer<LibraryRow>>> lutRows;
};

} // namespace app_state
