// A window's picture saved as a test artifact, for a person to look at.
//
// The runs under valgrind (label "valgrind") set QELVAR_NO_SCREENSHOT_FILES
// and write no file: Qt's PNG writer hands libpng and zlib bytes that Qt
// leaves unset, and memcheck's report of those cannot be told from one of
// an image of ours left unfilled, so no suppression of it can be narrow.
// The picture is still painted and each of its pixels looked at, so that a
// fault while painting, or a pixel that comes from memory never written,
// is reported there instead.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string_view>

namespace qel::test {

inline bool screenshotFilesWritten() {
    const char* no = std::getenv("QELVAR_NO_SCREENSHOT_FILES");
    return !no || std::string_view(no).empty() || std::string_view(no) == "0";
}

// How many colours the image holds. Each pixel's value picks the way through
// the set, so memcheck reports a pixel never written.
inline std::size_t colourCount(const QImage& image) {
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    return colours.size();
}

// False when it was not painted or not saved.
inline bool saveScreenshot(QWidget& widget, const std::filesystem::path& file) {
    const QPixmap picture = widget.grab();
    if (picture.isNull()) return false;
    if (screenshotFilesWritten()) return picture.save(QString::fromStdString(file.string()));
    return colourCount(picture.toImage()) > 0;
}

}  // namespace qel::test
