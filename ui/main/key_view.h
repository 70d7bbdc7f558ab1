// The main window's key view: a transparent layer over the window's face that
// holds the key buttons (the 105 keys, Fn, G1-G9, the F- and D-keys), the
// flip buttons with their arrows, and shows on them what the shown profile
// assigns, the marks of marking mode and the lighting colours of keys.
//
// A click on a key is only reported (keyClicked); the window decides what it
// means (lighting view, marking, the key dialog).
#pragma once

#include "common/text_lookup.h"
#include "keylegends/key_legend.h"
#include "model/lighting/key_colour_view.h"
#include "model/profile_sync.h"
#include "settings/settings_store.h"
#include "settings/text_table.h"
#include "ui/main/main_skin_pictures.h"
#include "ui/toolkit/keycap_legend.h"
#include "ui/toolkit/png_button.h"

#include <QImage>
#include <QString>
#include <QWidget>
#include <map>
#include <optional>
#include <vector>

namespace qv71t::ui {

struct KeyViewServices {
    const settings::TextTable& texts;
    model::ProfileSync& sync;
    // Section "PROFILES" holds "Flip": which of the F- and D-keys show.
    settings::SettingsStore& profileStore;
    const MainSkinPictures& pictures;
    QString skinIni; // the main skin's INI with the buttons' places
};

class KeyView final : public QWidget, public model::KeyColourView {
    Q_OBJECT
public:
    // Covers `window` (which it is a child of) and builds its buttons.
    KeyView(KeyViewServices services, QWidget& window);

    // Any button of the view by its layout key ("KEY_01E", "FUNC_F1",
    // "FLIP_0"...); null when it has none.
    [[nodiscard]] CPngButton* button(const QString& layoutKey) const;
    // A key by control id (the 105 keys, Fn, G1-G9, F- and D-keys).
    [[nodiscard]] CPngButton* keyButton(int controlId) const;
    // The key's assignment slot; nothing for an unknown control, -1 for the
    // keys without one (Fn, the F- and D-keys).
    [[nodiscard]] std::optional<int> slotOf(int controlId) const;

    // The profile whose assignments show (0-2; 3: the locked state).
    void setShownProfile(int profile) { shownProfile_ = profile; }
    [[nodiscard]] bool markingMode() const { return markingMode_; }
    void setMarkingMode(bool on);

    // Every key from the shown profile: assignment, tooltip and mark.
    void refresh();
    void refreshTooltips();
    // The key showing `slot` shows an empty assignment.
    void showReset(int slot);
    // Clears the shown profile's key and G-key slots.
    void resetAssignments();
    // Marking mode: toggles the key's mark in the shown profile; its new state.
    bool toggleMark(int controlId);
    void toggleFlip();

    // Prints the legends of the user's layout on the keys and gives the
    // keyboard that layout's shape (ANSI or ISO). Until the first call the
    // keys print the key position table's legends in the ANSI shape.
    void setLegends(const keylegends::LegendSet& legends);
    [[nodiscard]] keylegends::KeyboardShape shape() const { return shape_; }
    // What the key's cap prints (the 105 keys, Fn, G1-G9); empty for others.
    [[nodiscard]] KeycapText keycapText(int controlId) const;
    // The key dialog has the key open: it shows its "being edited" faces.
    void showKeyOpen(int controlId, bool open);

    // KeyColourView
    void clearKeyColours() override;
    void showKeyColour(int controlId, model::Rgb colour) override;
    void clearKeyColour(int controlId) override;

signals:
    void keyClicked(int controlId);

private:
    struct Key {
        CPngButton* button;
        int controlId;
        int slot; // -1: Fn, D- and F-keys (no assignment slot shown)
    };
    CPngButton* addButton(const QString& layoutKey, const ButtonImages& images);
    void buildKeys();
    void applyFlip();
    void updateMarkingPictures();
    void showAssignment(const Key& key, const QString& name, const model::KeyAssignment& assignment,
                        const model::MacroSet& macros, const TextLookup& texts);
    QString keyName(const Key& key, const TextLookup& texts) const;
    // Texts of the language `index`.
    TextLookup textLookup(int index) const;
    // Each key's name in the language in force (names_[i] names keys_[i]),
    // worked out once per language: a refresh then looks up no text for them.
    void nameKeys();
    const Key* find(int controlId) const;
    // The keys whose place the shape changes.
    bool movesWithShape(const Key& key) const;
    bool showsIsoPictures(const Key& key) const;
    void applyShape();
    void paintLegend(const CPngButton& button, QPainter& painter, int controlId) const;
    // The cap texts in the language in force (the names of non-printing keys).
    void nameCaps();

    KeyViewServices services_;
    std::vector<Key> keys_;
    std::map<QString, CPngButton*> buttons_;
    // Marking mode's key pictures, decoded while marking mode is on.
    QImage unmarkedKeyFace_;
    QImage markedKeyFace_;
    std::vector<QString> names_;
    int namesLanguage_ = -1;
    keylegends::LegendSet legends_;
    keylegends::KeyboardShape shape_ = keylegends::KeyboardShape::Ansi;
    std::map<int, KeycapText> caps_; // by control id
    // The fonts each cap's text fits with, by control id, for the cell size they were fitted to.
    mutable std::map<int, std::pair<QSizeF, KeycapFonts>> capFonts_;
    int capsLanguage_ = -1;
    QString keyFont_;
    std::map<int, QRect> ansiPlaces_; // by control id, the keys that move with the shape
    int shownProfile_ = 0;
    bool markingMode_ = false;
};

} // namespace qv71t::ui
