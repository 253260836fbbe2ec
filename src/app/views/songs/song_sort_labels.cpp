/*
 * Maps a sort type number to what the list headers and sort dialog show for it: an arrow
 * direction, label keys, or a place among the dialog's choices. The methods keep no state and
 * return text keys, not translated text, so the caller does the lookup.
 */
#include "views/songs/song_sort_labels.h"

#include "core/app_localizations.h"
#include "shell/qml_singleton.h"
#include "songs/song_sort.h"

#include <iterator>

namespace vestrel {

namespace {

using T = AppLocalizations::Text;

// The texts of the sort types, in type order.
constexpr T kSortTexts[] = {T::defaultText,           T::titleAscending,         T::titleDescending,
                            T::artistAscending,       T::artistDescending,       T::albumAscending,
                            T::albumDescending,       T::durationAscending,      T::durationDescending,
                            T::modifiedTimeAscending, T::modifiedTimeDescending, T::randomizeTemporary,
                            T::randomizePermanent};

}  // namespace

SongSortLabels& SongSortLabels::instance() {
    // Allocated once and never deleted, so it stays valid during shutdown whatever the order of
    // destruction.
    static auto* labels = new SongSortLabels();
    return *labels;
}

SongSortLabels* SongSortLabels::create(QQmlEngine*, QJSEngine*) { return shareWithQml(instance()); }

// With artistDescending the title column gives -1 and the album column 0. A column number outside
// the enum matches no case and falls through to the final 0.
int SongSortLabels::arrowOf(int column, int sortType) {
    switch (Column(column)) {
        case Column::title:
            if (sortType == titleAscending || sortType == artistAscending)
                return 1;
            if (sortType == titleDescending || sortType == artistDescending)
                return -1;
            return 0;
        case Column::album:
            return sortType == albumAscending ? 1 : sortType == albumDescending ? -1 : 0;
        case Column::duration:
            return sortType == durationAscending ? 1 : sortType == durationDescending ? -1 : 0;
    }
    return 0;
}

QStringList SongSortLabels::titleColumnKeys(int sortType) {
    const QString title = AppLocalizations::keyOf(T::title);
    const QString artist = AppLocalizations::keyOf(T::artist);
    switch (sortType) {
        case titleAscending:
        case titleDescending:
            return {title};
        case artistAscending:
        case artistDescending:
            return {artist};
        default:
            return {title, artist};
    }
}

// The type is used directly as an index into kSortTexts, so the table must keep the order of the
// SongSort values; a type added without its text would get an empty key. Type 11 gives the
// temporary random text, while 13 and -1 give an empty string.
QString SongSortLabels::textKeyOf(int sortType) {
    if (sortType < 0 || sortType >= int(std::size(kSortTexts)))
        return {};
    return AppLocalizations::keyOf(kSortTexts[sortType]);
}

// The other eight types are the ascending and descending pairs for title, artist, album and
// duration, which the column headers cover.
QList<int> SongSortLabels::dialogTypes() {
    return {defaultOrder, modifiedAscending, modifiedDescending, randomTemporary, randomPermanent};
}

}  // namespace vestrel
