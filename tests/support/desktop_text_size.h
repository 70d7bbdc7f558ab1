// The desktop's default font at a size in points, for the time of a test:
// the parameter of a value-parameterised test is the size.
#pragma once

#include <QApplication>
#include <QFont>
#include <gtest/gtest.h>

namespace qv71t::test_support {

class DesktopTextSize : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        QFont font = saved_;
        font.setPointSize(GetParam());
        QApplication::setFont(font);
    }
    void TearDown() override { QApplication::setFont(saved_); }

private:
    const QFont saved_ = QApplication::font();
};

} // namespace qv71t::test_support
