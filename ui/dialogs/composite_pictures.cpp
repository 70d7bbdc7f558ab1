/*
 * Turns a small table of picture sets into skin file names and either test-reads those files or
 * decodes them into one ButtonImages per set. check and load build their names with the same
 * function, so both look for the same files. Loading is all or nothing: loaded_ turns true after
 * the last set, and one failure empties them all again.
 */
#include "ui/dialogs/composite_pictures.h"

#include "ui/dialogs/composite_choice.h"
#include "ui/toolkit/skin_picture.h"

#include <QStringList>

namespace qv71t::ui {

namespace {

// The page picture sets: "<set>_normal.jpg", "_over.jpg", "_down.jpg", and
// "_disable.jpg" for the sets with their own disabled picture.
struct PagePictureSet {
    const char* prefix;
    bool ownDisabled;
};
constexpr PagePictureSet kKeySet{"key", false};
constexpr PagePictureSet kMacroSet{"macro", true};
constexpr PagePictureSet kMacroEditorSet{"macro2", true};
constexpr PagePictureSet kMediaSet{"media", false};
constexpr PagePictureSet kFunctionSet{"function", false};
// check walks this array, while load and release name the sets one by one: a new set has to be
// added there too.
constexpr PagePictureSet kPagePictureSets[] = {kKeySet, kMacroSet, kMacroEditorSet, kMediaSet,
                                               kFunctionSet};

// The order is a contract with load, which picks the names by index. For "macro" the list ends
// with macro_disable.jpg at index 3; for "key" it ends at index 2.
QStringList pagePictureNames(const PagePictureSet& set) {
    const QString p = QString::fromLatin1(set.prefix);
    QStringList names{p + QStringLiteral("_normal.jpg"), p + QStringLiteral("_over.jpg"),
                      p + QStringLiteral("_down.jpg")};
    if (set.ownDisabled)
        names << p + QStringLiteral("_disable.jpg");
    return names;
}

} // namespace

bool CompositePictures::check(QString* error) const {
    for (const PagePictureSet& set : kPagePictureSets) {
        for (const QString& name : pagePictureNames(set)) {
            EncodedPicture picture;
            if (!picture.read(joinSkinPath(skinDir_, name), error))
                return false;
        }
    }
    return true;
}

bool CompositePictures::load(QString* error) {
    if (loaded_)
        return true;
    QString reason;
    auto load = [&](const QString& name) {
        // The reason is passed on while it is still empty, so the first failure's text survives
        // later ones; the test after the last set relies on that text being non-empty.
        return loadPictureFile(joinSkinPath(skinDir_, name), reason.isEmpty() ? &reason : nullptr);
    };
    auto set = [&](const PagePictureSet& pictureSet) {
        const QStringList names = pagePictureNames(pictureSet);
        ButtonImages images;
        images.normal = load(names[0]);
        images.over = load(names[1]);
        images.down = load(names[2]);
        images.disabled = pictureSet.ownDisabled ? load(names[3]) : images.normal;
        images.selected = images.down; // the current page's button is drawn pressed
        return images;
    };
    key_ = set(kKeySet);
    macro_ = set(kMacroSet);
    macroEditor_ = set(kMacroEditorSet);
    media_ = set(kMediaSet);
    function_ = set(kFunctionSet);
    if (!reason.isEmpty()) {
        release();
        if (error != nullptr)
            *error = reason;
        return false;
    }
    loaded_ = true;
    return true;
}

void CompositePictures::release() {
    key_ = macro_ = macroEditor_ = media_ = function_ = ButtonImages{};
    loaded_ = false;
}

// The reference points into this object: after release it shows empty pictures, and a new load
// fills it again.
const ButtonImages& CompositePictures::forPage(int entryType) const {
    switch (entryType) {
    case kPageMacro:
        return macro_;
    case kPageMedia:
        return media_;
    case kPageFunction:
        return function_;
    default:
        return key_;
    }
}

} // namespace qv71t::ui
