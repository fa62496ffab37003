/*
 * Turns a face name from the string table and a pixel height into a font.
 */
#include "frontend/ctrlfont.h"

#include "platform/win/strings.h"

#include <algorithm>

QFont controlFont(int faceStringId, int pixelHeight) {
    char face[64];
    winLoadString(faceStringId, face, sizeof face);
    QFont font{QString::fromLatin1(face)};
    font.setStyleHint(QFont::SansSerif, QFont::PreferQuality);
    font.setWeight(QFont::Normal);
    // family() returns the name asked for, installed or not, so 8 becomes 11 even with a
    // substitute face; the outer max keeps other heights positive, as setPixelSize requires.
    font.setPixelSize(std::max(1, font.family() == QLatin1String("MS Sans Serif") ? std::max(pixelHeight, 11)
                                                                                    : pixelHeight));
    return font;
}
