// Every picture and text file the generator writes, by file name.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <map>

namespace qv71t::skingen {

struct SkinFiles {
    std::map<QString, QImage> pictures; // saved in the format of the name's extension
    std::map<QString, QByteArray> texts;
};

void addMainSkin(SkinFiles& files);
void addLightingBitmaps(SkinFiles& files);
void addCompositeSkin(SkinFiles& files);
void addProfileSkin(SkinFiles& files);
void addAppProfilesSkin(SkinFiles& files);
void addUpdateSkin(SkinFiles& files);
void addUserLightingTemplate(SkinFiles& files);
// "icon128.png", "icon141.png", "icon142.png": the tray icons.
void addTrayIcons(SkinFiles& files);

} // namespace qv71t::skingen
