#pragma once
// Generated tag texts and the temporary streaming-source data directory shared by the
// library-scale benchmarks.

#include "core/app_globals.h"
#include "core/path_utils.h"

#include <QDir>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vestrel::bench {

// A temporary data directory with a Navidrome source and its cache and picture folders,
// so records made from server items find no cover or cached file.
inline void prepareStreamingAppDir() {
    static QTemporaryDir dir;
    setAppSupportDir(dir.path());
    setSourceType(SourceType::navidrome);
    QDir().mkpath(getCachesPath(SourceType::navidrome));
    QDir().mkpath(getPicturesPath(SourceType::navidrome));
}

// Two to six Chinese characters, or two to six English words.
inline QString randomTagText(QRandomGenerator& random, bool chinese) {
    static const QString han = QStringLiteral(
        "的一是不了人我在有他这中大来上国个到说们为子和你地出道也时年得就那要下以生会自着去之过家学对可"
        "她里后小么心多天而能好都然没日于起还发成事只作当想看文无开手十用主行方又如前所本见经头面公同三"
        "爱情歌夜晴雨风花雪月光梦海星");
    static const QStringList words = {"love",  "night", "Rain", "city",   "Blue",  "dream", "Fire",
                                      "heart", "Road",  "star", "Summer", "light", "home",  "Time"};
    QString text;
    const int n = 2 + random.bounded(5);
    for (int i = 0; i < n; ++i) {
        if (chinese) {
            text += han[random.bounded(han.size())];
        } else {
            if (i)
                text += QLatin1Char(' ');
            text += words[random.bounded(words.size())];
        }
    }
    return text;
}

// One to four of 17 words: short texts that recur across many songs.
inline QString wordSoupText(QRandomGenerator& random) {
    static const QStringList words = {"love", "night",  "Rain",  "city", "Blue", "dream", "Fire", "heart", "Road",
                                      "star", "Summer", "light", "home", "Time", "夜",    "雨",   "爱情"};
    QString text;
    const int n = 1 + random.bounded(4);
    for (int i = 0; i < n; ++i) {
        if (i)
            text += QLatin1Char(' ');
        text += words[random.bounded(words.size())];
    }
    return text;
}

}  // namespace vestrel::bench
