#pragma once
// An icon drawn as one character of an icon font, and the glyphs of the Material icon
// fonts that the menus use.

#include <QHashFunctions>
#include <QString>

namespace vestrel {

struct IconGlyph {
    QString fontFamily;
    char32_t codePoint = 0;

    friend bool operator==(const IconGlyph&, const IconGlyph&) = default;
};

inline size_t qHash(const IconGlyph& glyph, size_t seed = 0) {
    return qHashMulti(seed, glyph.fontFamily, static_cast<uint>(glyph.codePoint));
}

namespace icons {

// The plain Material family, which the rest of the interface draws with, and the rounded
// one; both have the same icons at the same code points.
inline QString materialFamily() { return QStringLiteral("Material Icons"); }
inline QString roundedFamily() { return QStringLiteral("Material Icons Round"); }

inline IconGlyph material(char32_t codePoint) { return {materialFamily(), codePoint}; }
inline IconGlyph rounded(char32_t codePoint) { return {roundedFamily(), codePoint}; }

inline IconGlyph verticalAlignTopRounded() { return rounded(0xe25a); }
inline IconGlyph playArrowRounded() { return rounded(0xe037); }
inline IconGlyph navigateNextRounded() { return rounded(0xe409); }
inline IconGlyph playlistAddRounded() { return rounded(0xe03b); }
inline IconGlyph addRounded() { return rounded(0xe145); }
inline IconGlyph people() { return material(0xe7fb); }
inline IconGlyph albumRounded() { return rounded(0xe019); }
inline IconGlyph infoOutlineRounded() { return rounded(0xe88f); }
inline IconGlyph editRounded() { return rounded(0xe3c9); }
inline IconGlyph deleteRounded() { return rounded(0xe872); }
inline IconGlyph closeRounded() { return rounded(0xe5cd); }
inline IconGlyph reorderRounded() { return rounded(0xe8fe); }
inline IconGlyph deleteIcon() { return material(0xe872); }

}  // namespace icons

}  // namespace vestrel
