/*
 * Resolves the stored legend choice into a set of legends and hands it to the text table, the key
 * view and the tooltips. Attaching, choosing and the window's events all end in show(), which
 * reads the choice from the store again, so no second copy of it can go stale. The menu's texts
 * come from retranslate() alone, which has to run before the menu is opened.
 */
#include "ui/main/legends_part.h"

#include "keylegends/keycap_names.h"
#include "model/key_table.h"
#include "model/lighting/key_positions.h"
#include "settings/setting_names.h"
#include "settings/settings_store.h"
#include "settings/text_table.h"
#include "ui/main/key_view.h"
#include "ui/main/main_window.h"
#include "ui/main/side_functions.h"
#include "ui/main/ui_log.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QMenu>

namespace qv71t::ui {
namespace {

// The length is passed along because a string_view need not end in a null character.
QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Grid columns from here on are the numeric pad, whose names ("Num 7") say
// more than their symbols.
constexpr int kFirstPadColumn = 17;

// The language files' key names that the layout's legends replace.
std::map<QString, QString> keyNamesOf(const keylegends::LegendSet& legends) {
    std::map<QString, QString> names;
    for (const auto& [slot, legend] : legends.bySlot) {
        const model::KeyPosition* position = model::keyPositionBySlot(slot);
        const model::KeyInfo* info =
            model::keyInfoOf(model::rowToKeyId(static_cast<unsigned>(slot)));
        // The null test on position has to stand before its column is read. A key in column 16
        // gets the legend as its name, one in column 17 keeps the language file's.
        if (position == nullptr || position->column >= kFirstPadColumn || info == nullptr ||
            info->textKey.empty())
            continue;
        names[fromView(info->textKey)] = QString::fromStdString(legend.main);
    }
    return names;
}

} // namespace

LegendsPart::LegendsPart(settings::TextTable& texts, settings::SettingsStore& appKey,
                         std::function<keylegends::AutomaticSources()> automatic)
    : texts_(texts), appKey_(appKey), automatic_(std::move(automatic)), menu_(new QMenu()),
      group_(new QActionGroup(this)) {
    menu_->setObjectName(QStringLiteral("MENU_LEGENDS"));
    group_->setExclusive(true);
    for (const keylegends::LegendChoice& c : keylegends::legendChoices()) {
        const QString id = fromView(c.id);
        auto* action = new QAction(menu_);
        action->setObjectName(QStringLiteral("MENU_LEGENDS_") + id);
        action->setCheckable(true);
        group_->addAction(action);
        menu_->addAction(action);
        // The id is captured by value as a QString, since the lambda outlives the loop.
        connect(action, &QAction::triggered, this, [this, id] { choose(id); });
        actions_[id] = action;
        if (c.id == keylegends::kAutomaticChoice)
            menu_->addSeparator();
    }
}

// The menu has no parent, and addMenu() does not take ownership, so it is deleted here together
// with its actions.
LegendsPart::~LegendsPart() {
    delete menu_;
}

void LegendsPart::attach(CVantorDlg& window) {
    window_ = &window;
    window.installEventFilter(this);
    if (auto* side = window.findChild<SideFunctions*>()) {
        side->menu().addMenu(menu_);
    }
    // Legends reach the key view from here on; without a window, show() sets the key names but has
    // no view to print on.
    show();
}

void LegendsPart::retranslate() {
    menu_->setTitle(texts_.text(keylegends::kLegendsMenuKey));
    // at() throws for an unknown id; the constructor made an entry for every choice of this same
    // list.
    for (const keylegends::LegendChoice& c : keylegends::legendChoices())
        actions_.at(fromView(c.id))->setText(texts_.text(c.textKey));
}

bool LegendsPart::eventFilter(QObject* watched, QEvent* event) {
    // The choice is tested last, so the store is read just for these two event types and not for
    // every event of the window. show() is this part's own method, not the window's.
    if (watched == window_ &&
        (event->type() == QEvent::KeyboardLayoutChange || event->type() == QEvent::Show) &&
        choice() == fromView(keylegends::kAutomaticChoice)) {
        show();
    }
    return QObject::eventFilter(watched, event);
}

QString LegendsPart::choice() const {
    const settings::SettingSpec& spec = settings::settingSpec(settings::SettingId::KeyLegends);
    const QString stored =
        appKey_.text(QString::fromLatin1(spec.section), QString::fromLatin1(spec.name))
            .value_or(QString::fromLatin1(spec.defaultValue));
    // A value the menu does not offer reads as Automatic.
    return fromView(keylegends::legendChoiceById(stored.toStdString()).id);
}

void LegendsPart::choose(const QString& id) {
    const settings::SettingSpec& spec = settings::settingSpec(settings::SettingId::KeyLegends);
    // An id that is not offered is replaced before it is stored, by the same lookup that choice()
    // uses.
    const QString valid = fromView(keylegends::legendChoiceById(id.toStdString()).id);
    if (!appKey_.setText(QString::fromLatin1(spec.section), QString::fromLatin1(spec.name), valid))
        qCWarning(lcUi, "the key legend choice %s could not be stored", qPrintable(valid));
    // Runs after a failed write too: the tick and the legends then go back to what the store
    // holds.
    show();
}

void LegendsPart::show() {
    const QString id = choice();
    keylegends::AutomaticSources sources;
    // A fixed layout leaves the sources empty and does not ask the desktop.
    if (id == fromView(keylegends::kAutomaticChoice) && automatic_)
        sources = automatic_();
    shown_ = keylegends::resolveLegends(id.toStdString(), sources);
    // The group is exclusive, so this tick clears the previous one.
    if (QAction* action = actions_.at(id))
        action->setChecked(true);
    // The names go into the text table before the tooltips are refreshed, which would otherwise be
    // built with the previous layout's names.
    texts_.setKeyNames(keyNamesOf(shown_.legends));
    if (window_ != nullptr) {
        window_->keyView().setLegends(shown_.legends);
        window_->refreshKeyTooltips();
    }
    qCInfo(lcUi, "key legends: %s (%s)", qPrintable(id), shown_.legends.layoutName.c_str());
}

} // namespace qv71t::ui
