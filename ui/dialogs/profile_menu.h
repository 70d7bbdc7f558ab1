// The profile menu: the default entry, a separator and one entry per keyboard
// profile, with the active one checked. The main window shows the checked
// entry's text on its profile manager button.
#pragma once

#include <QMenu>
#include <QString>
#include <array>

namespace qv71t::settings {
class TextTable;
}

namespace qv71t::ui {

inline constexpr int kProfileMenuDefaultCommand = 9000;
inline constexpr int kProfileMenuFirstProfileCommand = 9001;
inline constexpr int kProfileMenuProfiles = 3;

// The on-board profiles' names in the language in force: "Profile 1" ...
std::array<QString, kProfileMenuProfiles> onBoardProfileNames(const settings::TextTable& texts);

class ProfileMenu {
public:
    // The menu's entries exist from construction on.
    ProfileMenu();

    // Refills the entries: `defaultName` for the default entry, a name for
    // each profile ("Profile 1" ...), and checks the entry of `activeProfile`
    // (the default entry when it is not 0-2).
    void rebuild(const QString& defaultName,
                 const std::array<QString, kProfileMenuProfiles>& profileNames, int activeProfile);

    QMenu& menu() { return menu_; }
    // The checked entry's text (caption of the profile manager button).
    QString checkedText() const;
    // Position of the checked entry: 0 for the default entry, 2-4 for a profile.
    int checkedPosition() const;

private:
    QMenu menu_;
    QAction* defaultEntry_;
    std::array<QAction*, kProfileMenuProfiles> profileEntries_{};
};

} // namespace qv71t::ui
