#pragma once
// Pinyin sort keys: Chinese characters (simplified or traditional) become their toneless
// pinyin syllable, every other character stays as it is. A syllable is set off from its
// neighbours by one blank ("周杰伦Jay" gives "zhou jie lun Jay"); a blank already there is
// not doubled. A character with several readings gets its most customary one. The table
// comes from Unihan (tools/gen_pinyin_table.py); conversion is one lookup per character.

#include <QString>
#include <QStringView>

namespace vestrel {

QString toPinyin(const QString& text);

// The toneless syllable of one code point, or an empty view when it has none.
QLatin1StringView pinyinOf(char32_t codePoint);

}  // namespace vestrel
