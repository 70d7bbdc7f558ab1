#include "ui/toolkit/skin_accessible.h"

#include "ui/toolkit/bitmap_slider.h"

#include <QAccessibleWidget>
#include <QString>
#include <mutex>

namespace qv71t::ui {
namespace {

class BitmapSliderAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit BitmapSliderAccessible(CBitmapSlider* slider)
        : QAccessibleWidget(slider, QAccessible::Slider) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            return QString::number(slider()->value());
        }
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return slider()->value(); }
    void setCurrentValue(const QVariant& value) override {
        // As a key press would: the owner hears of the move.
        slider()->moveBy(value.toInt() - slider()->value());
    }
    QVariant maximumValue() const override {
        return std::max(slider()->minimum(), slider()->maximum());
    }
    QVariant minimumValue() const override {
        return std::min(slider()->minimum(), slider()->maximum());
    }
    QVariant minimumStepSize() const override { return 1; }

private:
    CBitmapSlider* slider() const { return static_cast<CBitmapSlider*>(widget()); }
};

} // namespace

QAccessibleInterface* skinAccessibleFor(const QString& className, QObject* object) {
    if (className == QLatin1String("qv71t::ui::CBitmapSlider")) {
        if (auto* slider = qobject_cast<CBitmapSlider*>(object)) {
            return new BitmapSliderAccessible(slider);
        }
    }
    return nullptr;
}

void installSkinAccessibility() {
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(&skinAccessibleFor); });
}

} // namespace qv71t::ui
