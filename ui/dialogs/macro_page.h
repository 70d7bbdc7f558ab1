// The macro page of the key-assignment dialog: the list of macro copies, the
// action list of the selected macro with its cell editors, and the recorder.
// It works on its own copies; the dialog commits them on Apply.
#pragma once

#include "common/user_prompt.h"
#include "model/macro.h"
#include "ui/dialogs/key_strokes.h"
#include "ui/toolkit/png_button.h"

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

namespace qv71t::settings {
class SettingsStore;
class TextTable;
} // namespace qv71t::settings

namespace qv71t::ui {

class CComboBox4ListCtrl;
class CReportCtrl;
class ColorStatic;

class MacroPage : public QObject {
    Q_OBJECT
public:
    // `macrosInUse` tells whether a key of any profile holds the macro id.
    MacroPage(QWidget& dialog, const settings::TextTable& texts,
              settings::SettingsStore& profileStore, UserPrompt& prompt,
              std::function<bool(std::uint16_t id)> macroInUse);
    ~MacroPage() override;

    // Places the controls from the dialog's skin INI; the buttons cut their faces from `images`.
    void place(const QString& skinIni, const ButtonImages& images);
    void applyTexts();
    void setVisible(bool visible);

    // The dialog opens: copies of `set`, nothing current; the record-delay option is read.
    void load(const model::MacroSet& set);
    // First showing of the page: the macro with `id`, or the first one.
    void selectMacroById(std::uint32_t id);
    // The dialog closes: everything is dropped.
    void unload();

    void saveCurrentMacro();
    const model::MacroSet& macros() const { return macros_; }
    int currentMacro() const { return current_; }
    bool hasCurrentMacro() const;
    int cycles() const;
    int rowCount() const { return static_cast<int>(rows_.size()); }
    const std::vector<model::MacroAction>& rows() const { return rows_; }
    bool recordDelayOption() const { return recordDelayOption_; }

    // Recording: `nowMs` on the clock of the key events' time stamps.
    bool isRecording() const { return recording_; }
    void startRecording(std::uint64_t nowMs);
    void stopRecording();
    // A key event while recording; true when it is swallowed.
    bool recordKey(const KeyStroke& stroke);
    void endCellEdit();

    // The page's operations, as its controls run them.
    void addMacro();
    void deleteMacro();
    void renameMacro(const QString& text);
    void selectMacro(int index);
    void checkCycles();
    void toggleRecordDelay();
    // A step typed in by hand after the selected one (or at the end).
    void insertActionByHand();
    void toggleRecording();
    void deleteSelectedAction();
    void clearActions();
    void moveSelectedAction(int how); // 0 top, 1 up, 2 down, 3 bottom

    // Cell edits of the action list (also what its editors call).
    bool beginCellEdit(int row, int column);
    void endCellEditWith(int row, int column, bool accepted, int chosenIndex, const QString& text);

    int newMacroCounter() const { return newMacroCounter_; }
    void setNewMacroCounter(int counter) { newMacroCounter_ = counter; }

    // Controls, by their layout keys.
    QComboBox& macroList() { return *macroList_; }
    CReportCtrl& actionList() { return *actions_; }
    QLineEdit& cyclesField() { return *cycles_; }
    CPngButton& recordButton() { return *record_; }
    CPngButton& insertButton() { return *insertAction_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void modified();
    void recordingChanged(bool recording);

private:
    void showMacro();
    void insertRow(int at, const model::MacroAction& action);
    void setRowTexts(int row);
    int selectedRow() const;
    void selectRow(int row);
    QStringList names() const;
    QString nextName();
    void setMacroButtonsEnabled();
    void readRecordDelayOption();
    QString text(const char* key) const;
    void closeCellCombo();

    QWidget& dialog_;
    const settings::TextTable& texts_;
    settings::SettingsStore& profileStore_;
    UserPrompt& prompt_;
    std::function<bool(std::uint16_t)> macroInUse_;

    QComboBox* macroList_;
    CPngButton* add_;
    CPngButton* delete_;
    CReportCtrl* actions_;
    CPngButton* record_;
    CPngButton* deleteAction_;
    CPngButton* clearActions_;
    CPngButton* moves_[4];
    QCheckBox* delayCheck_;
    ColorStatic* delayCaption_;
    CPngButton* insertAction_;
    QLineEdit* cycles_;
    ColorStatic* cyclesCaption_;
    ColorStatic* nameCaption_;
    CComboBox4ListCtrl* cellCombo_ = nullptr;

    model::MacroSet macros_;
    std::vector<model::MacroAction> rows_; // actions of the current macro, in row order
    int current_ = -1;
    int newMacroCounter_ = 0;
    bool updatingList_ = false;
    bool recordDelayOption_ = false;
    bool recording_ = false;
    MacroRecorder recorder_;
    std::uint64_t recordButtonTimestamp_ = 0;
};

} // namespace qv71t::ui
