// What Qt's logging says in one category while a CategoryLog lives: the test
// checks that a warning was given, and how often. One at a time (Qt has one
// message handler); the previous handler comes back at its end.
#pragma once

#include <QLatin1StringView>
#include <QMessageLogContext>
#include <QString>
#include <mutex>
#include <vector>

namespace qv71t::test_support {

class CategoryLog {
public:
    explicit CategoryLog(const char* category) {
        const std::scoped_lock lock(mutex());
        state().category = category;
        state().lines.clear();
        previous_ = qInstallMessageHandler(&CategoryLog::handle);
    }
    ~CategoryLog() { qInstallMessageHandler(previous_); }
    CategoryLog(const CategoryLog&) = delete;
    CategoryLog& operator=(const CategoryLog&) = delete;

    std::vector<QString> taken() const {
        const std::scoped_lock lock(mutex());
        return state().lines;
    }

private:
    struct State {
        const char* category = "";
        std::vector<QString> lines;
    };
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static State& state() {
        static State s;
        return s;
    }
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message) {
        const std::scoped_lock lock(mutex());
        if (context.category != nullptr &&
            QLatin1StringView(context.category) == QLatin1StringView(state().category))
            state().lines.push_back(message);
    }
    QtMessageHandler previous_;
};

} // namespace qv71t::test_support
