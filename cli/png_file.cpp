#include "cli/png_file.h"

#include "render/bitmap32.h"

#include <QImage>
#include <QSaveFile>
#include <QString>

namespace pc {

std::string WritePngFile(const Bitmap32& image, const std::string& path) {
    // The renderer's words are Format_RGB32 pixels already; QImage reads them
    // in place (a const buffer is never written to, so nothing is copied).
    const QImage wrapped(reinterpret_cast<const uchar*>(image.pixels.data()), image.width,
                         image.height, image.BytesPerLine(), QImage::Format_RGB32);
    QSaveFile file(QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size())));
    if (!file.open(QIODevice::WriteOnly)) return file.errorString().toLocal8Bit().toStdString();
    if (!wrapped.save(&file, "PNG")) {
        file.cancelWriting();
        return "could not encode the picture as PNG";
    }
    if (!file.commit()) return file.errorString().toLocal8Bit().toStdString();
    return "";
}

} // namespace pc
