// qv71t-skingen: draws the shipped skins (pictures, layout INI files and the
// template lighting file) from the key position table.
//
//   qv71t-skingen --out <Skins folder> [--preview <folder>] [--icons <folder>]
//   qv71t-skingen --icons <folder>   (only the application icon, in the hicolor sizes)
#include "app_icon.h"
#include "icons.h"
#include "platform/atomic_file.h"
#include "preview.h"
#include "skin_files.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <span>

namespace {

// Hands the bytes to the writer as a span over the array's own memory, so the array must stay
// alive until the call returns. The error text is touched only on failure and then reads "path:
// reason".
bool writeBytes(const QString& path, const QByteArray& bytes, QString* error) {
    std::string reason;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    if (!qv71t::platform::writeFileAtomically(
            path.toStdString(), std::span(data, static_cast<std::size_t>(bytes.size())), &reason)) {
        *error = QStringLiteral("%1: %2").arg(path, QString::fromStdString(reason));
        return false;
    }
    return true;
}

// The name's suffix picks the format, in lower case, so "A.JPG" counts as jpg. Anything that is
// neither jpg nor bmp, a name without a suffix included, is written as PNG.
bool encode(const QString& name, const QImage& image, QByteArray* bytes) {
    QBuffer buffer(bytes);
    buffer.open(QIODevice::WriteOnly);
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == QLatin1String("jpg"))
        return image.save(&buffer, "JPG", 95);
    // Converting to plain RGB first keeps a palette or an alpha channel out of the bitmap.
    if (suffix == QLatin1String("bmp"))
        return image.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP");
    return image.save(&buffer, "PNG");
}

int usage() {
    std::fprintf(
        stderr,
        "usage: qv71t-skingen [--out <Skins folder>] [--preview <folder>] [--icons <folder>]\n");
    return 2;
}

} // namespace

// Exit codes: 0 when all the requested work is done, 1 when a step fails, 2 for wrong arguments.
int main(int argc, char** argv) {
    // Fonts, pictures and the preview widgets need the application object, so it comes before any
    // drawing.
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString outDir, previewDir, iconDir;
    for (qsizetype i = 1; i < args.size(); ++i) {
        // An option given last, without its value, fails the bounds check and ends in the usage
        // text. When an option is repeated, the last value wins.
        if (args[i] == QLatin1String("--out") && i + 1 < args.size())
            outDir = args[++i];
        else if (args[i] == QLatin1String("--preview") && i + 1 < args.size())
            previewDir = args[++i];
        else if (args[i] == QLatin1String("--icons") && i + 1 < args.size())
            iconDir = args[++i];
        else
            return usage();
    }
    if (!iconDir.isEmpty()) {
        QString error;
        if (!qv71t::skingen::writeAppIcons(iconDir, &error)) {
            std::fprintf(stderr, "qv71t-skingen: %s\n", qPrintable(error));
            return 1;
        }
        if (outDir.isEmpty())
            return 0;
    }
    // Also reached with --preview alone, since the preview needs a skin folder to read.
    if (outDir.isEmpty())
        return usage();
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "qv71t-skingen: cannot create %s\n", qPrintable(outDir));
        return 1;
    }

    using namespace qv71t::skingen;
    // Every picture and text is built in memory before the first one is written, so an unknown
    // icon name ends the run with no skin file changed.
    SkinFiles files;
    try {
        addMainSkin(files);
        addLightingBitmaps(files);
        addCompositeSkin(files);
        addProfileSkin(files);
        addAppProfilesSkin(files);
        addUpdateSkin(files);
        addUserLightingTemplate(files);
        addTrayIcons(files);
    } catch (const UnknownIcon& e) {
        std::fprintf(stderr, "qv71t-skingen: %s\n", e.what());
        return 1;
    }

    QString error;
    const QDir dir(outDir);
    // The first failure stops the run; files written before it stay in the folder.
    for (const auto& [name, image] : files.pictures) {
        QByteArray bytes;
        if (!encode(name, image, &bytes)) {
            std::fprintf(stderr, "qv71t-skingen: cannot encode %s\n", qPrintable(name));
            return 1;
        }
        if (!writeBytes(dir.filePath(name), bytes, &error)) {
            std::fprintf(stderr, "qv71t-skingen: %s\n", qPrintable(error));
            return 1;
        }
    }
    for (const auto& [name, text] : files.texts) {
        if (!writeBytes(dir.filePath(name), text, &error)) {
            std::fprintf(stderr, "qv71t-skingen: %s\n", qPrintable(error));
            return 1;
        }
    }
    // Comes last because the preview loads the pictures and Main.ini back from the output folder.
    if (!previewDir.isEmpty() && !writeMainPreviews(outDir, previewDir, &error)) {
        std::fprintf(stderr, "qv71t-skingen: preview: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
