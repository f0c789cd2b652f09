// A small filled rectangle showing a colour in a dialog.
#pragma once

#include <QWidget>

#include <cstdint>

namespace qel::guiio {

QWidget* makeSwatch(QWidget* parent, const char* objectName);
void paintSwatch(QWidget* swatch, std::uint32_t colour);

}  // namespace qel::guiio
