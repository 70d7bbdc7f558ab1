// The application icon: a dark keyboard key with an orange-to-blue light
// band, drawn at every size of the icon theme so that small sizes stay sharp.
#pragma once

#include <QImage>
#include <QString>
#include <vector>

namespace qv71t::skingen {

// Square pixel sizes written into the hicolor theme.
const std::vector<int>& appIconSizes();

QImage drawAppIcon(int size);

// Writes "<folder>/hicolor/<n>x<n>/apps/qv71t-keyboard.png" for every size.
bool writeAppIcons(const QString& folder, QString* error);

} // namespace qv71t::skingen
