#pragma once
// The theme colours of the screens: three groups of themed colours (the main pages, the
// lyrics page, the mini view), the cover colours their vivid values derive from, the
// contrast colours of the playing song's cover, the light hover-and-focus flag, and the
// colour pickers that match the screen family showing. QML reads it all as the singleton
// `ColorManager`.

#include "core/value_notifier.h"
#include "shell/themed_color.h"
#include "songs/cover_picture.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QColor>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QVariant>

#include <optional>

class QQmlEngine;
class QJSEngine;

namespace vestrel {

// The two opaque contrast colours of a cover colour.
struct ContrastColorTextTheme {
    Q_GADGET
    Q_PROPERTY(QColor foregroundColor MEMBER foregroundColor)
    Q_PROPERTY(QColor highlightColor MEMBER highlightColor)

public:
    QColor foregroundColor;
    QColor highlightColor;

    bool operator==(const ContrastColorTextTheme&) const = default;
};

class ContrastColorGenerator {
public:
    // A dark cover (relative luminance below 0.45) gets a near-white foreground of the
    // complementary hue and a light highlight near its own hue; a light one near-black ones.
    static ContrastColorTextTheme generate(const QColor& color);
};

// The relative luminance of the WCAG 2.0 definition, on the sRGB components.
double relativeLuminance(const QColor& color);

// Every themed colour, in the order of their groups.
#define VESTREL_MAIN_PAGE_COLORS(X)                                                                              \
    X(pageBackgroundColor)                                                                                       \
    X(iconColor)                                                                                                 \
    X(textColor)                                                                                                 \
    X(highlightTextColor)                                                                                        \
    X(switchColor) X(glassColor) X(panelColor) X(sidebarColor) X(bottomColor) X(searchFieldColor) X(buttonColor) \
        X(dividerColor) X(selectedItemColor) X(menuColor) X(seekBarColor) X(volumeBarColor)
#define VESTREL_LYRICS_PAGE_COLORS(X) \
    X(lyricsPageBackgroundColor)      \
    X(lyricsPageForegroundColor)      \
    X(lyricsPageHighlightTextColor)   \
    X(lyricsPageDividerColor) X(lyricsPageButtonColor) X(lyricsPageSelectedItemColor) X(lyricsPageMenuColor)
#define VESTREL_MINI_VIEW_COLORS(X) \
    X(miniViewForegroundColor)      \
    X(miniViewHighlightTextColor)   \
    X(miniViewDividerColor) X(miniViewButtonColor) X(miniViewSelectedItemColor) X(miniViewMenuColor)
#define VESTREL_THEMED_COLORS(X) VESTREL_MAIN_PAGE_COLORS(X) VESTREL_LYRICS_PAGE_COLORS(X) VESTREL_MINI_VIEW_COLORS(X)

// The pickers for the screen family showing (mini view, else lyrics page, else main pages).
#define VESTREL_SPECIFIC_COLORS(X)                                                                                  \
    X(getSpecificBgColor, specificBgColor)                                                                          \
    X(getSpecificBgBaseColor, specificBgBaseColor)                                                                  \
    X(getSpecificTextColor, specificTextColor)                                                                      \
    X(getSpecificIconColor, specificIconColor)                                                                      \
    X(getSpecificButtonColor, specificButtonColor) X(getSpecificHighlightTextColor, specificHighlightTextColor)     \
        X(getSpecificDividerColor, specificDividerColor) X(getSpecificSelectedItemColor, specificSelectedItemColor) \
            X(getSpecificLyricsPageCoverArtBaseColor, specificLyricsPageCoverArtBaseColor)

class ColorManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

#define VESTREL_COLOR_PROPERTY(name) Q_PROPERTY(vestrel::ThemedColor* name READ name CONSTANT)
    VESTREL_THEMED_COLORS(VESTREL_COLOR_PROPERTY)
#undef VESTREL_COLOR_PROPERTY
#define VESTREL_PICKER_PROPERTY(function, property) \
    Q_PROPERTY(QColor property READ function NOTIFY specificColorsChanged)
    VESTREL_SPECIFIC_COLORS(VESTREL_PICKER_PROPERTY)
#undef VESTREL_PICKER_PROPERTY

    // The track of a switch that is off (the on track is switchColor).
    Q_PROPERTY(vestrel::ThemedColor* switchOffColor READ switchOffColor CONSTANT)
    Q_PROPERTY(QColor currentCoverArtColor READ currentCoverArtColor NOTIFY currentCoverArtColorChanged)
    Q_PROPERTY(QColor backgroundCoverArtColor READ backgroundCoverArtColor NOTIFY backgroundCoverArtColorChanged)
    Q_PROPERTY(
        vestrel::ContrastColorTextTheme contrastColorTheme READ contrastColorTheme NOTIFY contrastColorThemeChanged)
    Q_PROPERTY(vestrel::ValueNotifier* lightHoverFocusColorNotifier READ lightHoverFocusColorNotifierObject CONSTANT)
    Q_PROPERTY(vestrel::ValueNotifier* mainPageThemeNotifier READ mainPageThemeNotifierObject CONSTANT)
    Q_PROPERTY(vestrel::ValueNotifier* lyricsPageThemeNotifier READ lyricsPageThemeNotifierObject CONSTANT)

public:
    static ColorManager* create(QQmlEngine*, QJSEngine*);

#define VESTREL_COLOR_ACCESSOR(name) \
    ThemedColor* name() { return &m_##name; }
    VESTREL_THEMED_COLORS(VESTREL_COLOR_ACCESSOR)
#undef VESTREL_COLOR_ACCESSOR

    ThemedColor* switchOffColor() { return &m_switchOffColor; }

    // The groups, in their fixed order.
    const QList<ThemedColor*> myMainPageColors;
    const QList<ThemedColor*> myLyricsPageColors;
    const QList<ThemedColor*> myMiniViewColors;

    // Each colour of a group follows its theme; updateColors does all three groups.
    void updateMainPageColors();
    void updateLyricsPageColors();
    void updateMiniViewColors();
    void updateColors();

    // The picture of the page background (none), its average colour (grey when none or
    // not computed) and the four colours tinted by it.
    void updateBigPictureRelatedColors(const CoverPicturePtr& picture);

    // The average colour of the playing song's picture; grey when nothing plays.
    QColor currentCoverArtColor() const { return m_currentCoverArtColor; }
    void setCurrentCoverArtColor(const QColor& color);
    ContrastColorTextTheme contrastColorTheme() const { return m_contrastColorTheme; }
    // contrastColorTheme := the contrast colours of currentCoverArtColor.
    void regenerateContrastColorTheme();

    const CoverPicturePtr& backgroundPicture() const { return m_backgroundPicture; }
    QColor backgroundCoverArtColor() const { return m_backgroundCoverArtColor; }

    // The hover and focus highlights are drawn light (white) rather than dark.
    Notifier<bool> lightHoverFocusColorNotifier{false};

    // A song was loaded: its picture's colour becomes the current cover colour, and the
    // hover colour, the contrast colours and the cover-following groups follow. When a
    // later song load (or a cleared queue) overtakes this one, its colour is not applied.
    QCoro::Task<> updateCurrentSongColors(CoverPicturePtr picture);
    // The playing song's picture was rewritten: its new colour, contrast colours and the
    // lyrics page colours.
    QCoro::Task<> updateRewrittenPictureColors(CoverPicturePtr picture);
    // The queue was cleared: grey, nothing recomputed.
    void resetCurrentCoverArtColor();

#define VESTREL_PICKER_DECLARATION(function, property) QColor function() const;
    VESTREL_SPECIFIC_COLORS(VESTREL_PICKER_DECLARATION)
#undef VESTREL_PICKER_DECLARATION

    // For the main pages when vivid: the picture's average colour (none until computed),
    // grey without a picture; otherwise the panel colour.
    std::optional<QColor> getSpecificMainPageCoverArtBaseColorForm(const CoverPicturePtr& picture) const;
    // For the main pages when vivid: the picture's average colour with alpha 75 (none until
    // computed), #4B9E9E9E without a picture; otherwise the search field colour.
    std::optional<QColor> getSpecificMainPageSearchFieldColorForm(const CoverPicturePtr& picture) const;
    // The same for QML, with a CoverPictureHandle; undefined while not computed.
    Q_INVOKABLE QVariant mainPageCoverArtBaseColorFor(const QVariant& picture) const;
    Q_INVOKABLE QVariant mainPageSearchFieldColorFor(const QVariant& picture) const;

signals:
    void specificColorsChanged();
    void currentCoverArtColorChanged();
    void backgroundCoverArtColorChanged();
    void contrastColorThemeChanged();

private:
    friend ColorManager& colorManager();
    ColorManager();

    QColor coverTint() const;
    QColor contrastForeground() const { return m_contrastColorTheme.foregroundColor; }
    QColor contrastHighlight() const { return m_contrastColorTheme.highlightColor; }
    void setBackgroundCoverArtColor(const QColor& color);
    ValueNotifier* lightHoverFocusColorNotifierObject() { return &lightHoverFocusColorNotifier; }
    ValueNotifier* mainPageThemeNotifierObject();
    ValueNotifier* lyricsPageThemeNotifierObject();

    QColor m_currentCoverArtColor;
    ContrastColorTextTheme m_contrastColorTheme;
    CoverPicturePtr m_backgroundPicture;
    QColor m_backgroundCoverArtColor;
    quint64 m_songColorSerial = 0;

#define VESTREL_COLOR_MEMBER(name) ThemedColor m_##name;
    VESTREL_THEMED_COLORS(VESTREL_COLOR_MEMBER)
#undef VESTREL_COLOR_MEMBER
    // Follows the main pages' theme with their group.
    ThemedColor m_switchOffColor;
};

// The process-wide colour manager, created on first use with all its colours.
ColorManager& colorManager();

// Recomputes lightHoverFocusColorNotifier: from the playing song's cover colour while the
// vivid lyrics page or the mini view shows, else light exactly in the dark main theme.
void updateHoverFocusColor();

}  // namespace vestrel
