/*
 * Holds a menu with a default entry, a separator and the on-board profiles, in one exclusive
 * group. The constructor makes the entries without texts, so rebuild() has to run before the menu
 * is shown; it renames and checks the existing entries, and the two queries read the check back.
 */
#include "ui/dialogs/profile_menu.h"

#include "common/text_keys.h"
#include "settings/text_table.h"

#include <QActionGroup>

namespace qv71t::ui {

std::array<QString, kProfileMenuProfiles> onBoardProfileNames(const settings::TextTable& texts) {
    return {texts.text(text_key::PROFILE_1), texts.text(text_key::PROFILE_2),
            texts.text(text_key::PROFILE_3)};
}

ProfileMenu::ProfileMenu() {
    menu_.setObjectName(QStringLiteral("profileMenu"));
    // The menu owns the group, which therefore needs no deletion of its own.
    auto* group = new QActionGroup(&menu_);
    group->setExclusive(true);
    defaultEntry_ = menu_.addAction(QString());
    defaultEntry_->setData(kProfileMenuDefaultCommand);
    defaultEntry_->setCheckable(true);
    group->addAction(defaultEntry_);
    menu_.addSeparator();
    for (int i = 0; i < kProfileMenuProfiles; ++i) {
        QAction* entry = menu_.addAction(QString());
        entry->setData(kProfileMenuFirstProfileCommand + i);
        entry->setCheckable(true);
        group->addAction(entry);
        profileEntries_[static_cast<std::size_t>(i)] = entry;
    }
}

void ProfileMenu::rebuild(const QString& defaultName,
                          const std::array<QString, kProfileMenuProfiles>& profileNames,
                          int activeProfile) {
    defaultEntry_->setText(defaultName);
    for (std::size_t i = 0; i < profileEntries_.size(); ++i) {
        profileEntries_[i]->setText(profileNames[i]);
    }
    // An unknown profile, such as -1, checks the default entry.
    const bool known = activeProfile >= 0 && activeProfile < kProfileMenuProfiles;
    QAction* checked =
        known ? profileEntries_[static_cast<std::size_t>(activeProfile)] : defaultEntry_;
    // The exclusive group clears the previous check by itself.
    checked->setChecked(true);
}

QString ProfileMenu::checkedText() const {
    if (defaultEntry_->isChecked()) {
        return defaultEntry_->text();
    }
    for (QAction* entry : profileEntries_) {
        if (entry->isChecked()) {
            return entry->text();
        }
    }
    return {};
}

int ProfileMenu::checkedPosition() const {
    for (int i = 0; i < kProfileMenuProfiles; ++i) {
        if (profileEntries_[static_cast<std::size_t>(i)]->isChecked()) {
            // Positions count the default entry (0) and the separator (1), so profile 0 is at 2
            // and profile 2 at 4.
            return i + 2;
        }
    }
    // No profile is checked, which leaves the default entry at the top.
    return 0;
}

} // namespace qv71t::ui
