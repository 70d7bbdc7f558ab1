// Cost of the uncached lookups: each language text and each layout entry reads
// and scans its file again. The main window fetches a few hundred texts and
// layout entries when it initialises.
#include "settings/ini_document.h"
#include "settings/ini_file.h"
#include "settings/layout_entry.h"
#include "settings/text_table.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace qv71t::settings;

const QString kProgramDir = QStringLiteral(QV71T_OUTPUT_DIR);

// A text near the start, one near the end of "TEXT", and a missing one.
void BM_TextLookup(benchmark::State& state, const char16_t* key) {
    const TextTable texts(kProgramDir, nullptr);
    for (auto _ : state) {
        benchmark::DoNotOptimize(texts.text(key, 1));
    }
}
BENCHMARK_CAPTURE(BM_TextLookup, first_key, u"MAIN_CAPTION");
BENCHMARK_CAPTURE(BM_TextLookup, late_key, u"MEDIA_MAIL_18");
BENCHMARK_CAPTURE(BM_TextLookup, missing_key, u"NOT_A_KEY");

void BM_ModeText(benchmark::State& state) {
    const TextTable texts(kProgramDir, nullptr);
    for (auto _ : state) {
        benchmark::DoNotOptimize(texts.modeText(u"20", 0));
    }
}
BENCHMARK(BM_ModeText);

// In-memory scan of the language file without the file read.
void BM_FindInMemory(benchmark::State& state) {
    QFile file(kProgramDir + QStringLiteral("/Lang0409.ini"));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no language file");
        return;
    }
    const QByteArray bytes = file.readAll();
    for (auto _ : state) {
        benchmark::DoNotOptimize(IniDocument::find(bytes, u"TEXT", u"MEDIA_MAIL_18"));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes.size());
}
BENCHMARK(BM_FindInMemory);

// A skin INI of the main window's size: about 300 layout entries.
void BM_LayoutEntry(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Main.ini"));
    QByteArray skin("[SCREEN]\nMain=main.png\n[BUTTONINFO]\n");
    for (int i = 0; i < 300; ++i) {
        skin += "KEY_" + QByteArray::number(i, 16).toUpper() + '=' + QByteArray::number(i) +
                ",20,30,40\n";
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(skin) != skin.size()) {
        state.SkipWithError("cannot write the skin file");
        return;
    }
    file.close();
    for (auto _ : state) {
        benchmark::DoNotOptimize(readLayoutEntry(path, u"BUTTONINFO", u"KEY_12B"));
    }
}
BENCHMARK(BM_LayoutEntry);

void BM_WriteProfileString(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("UserDengColor_0.userd"));
    int i = 0;
    for (auto _ : state) {
        writeProfileString(path, u"Mode0", QString::number(i++ % 105), u"255,0,0,1");
    }
}
BENCHMARK(BM_WriteProfileString);

// Many keys of one section, as a lighting scheme read needs them: a lookup
// per key against one read of the whole section.
QByteArray schemeLikeFile() {
    QByteArray text;
    for (int section = 0; section < 10; ++section) {
        text += "[Mode" + QByteArray::number(section) + "]\n";
        for (int key = 0; key < 110; ++key)
            text += QByteArray::number(key) + "=0,0,255,1\n";
    }
    return text;
}

void BM_ManyKeysOneByOne(benchmark::State& state) {
    const QByteArray bytes = schemeLikeFile();
    for (auto _ : state) {
        for (int key = 0; key < 110; ++key) {
            benchmark::DoNotOptimize(IniDocument::find(bytes, u"Mode9", QString::number(key)));
        }
    }
}
BENCHMARK(BM_ManyKeysOneByOne);

void BM_ManyKeysFromOneSectionRead(benchmark::State& state) {
    const QByteArray bytes = schemeLikeFile();
    for (auto _ : state) {
        const IniSection section = IniDocument::readSection(bytes, u"Mode9");
        for (int key = 0; key < 110; ++key) {
            benchmark::DoNotOptimize(section.value(QString::number(key)));
        }
    }
}
BENCHMARK(BM_ManyKeysFromOneSectionRead);

} // namespace

BENCHMARK_MAIN();
