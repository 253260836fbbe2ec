/*
 * Holds the colours of the screens and recomputes them when a cover or a theme changes. A themed
 * colour carries a vivid value, fixed or computed by a lambda from the manager's cover state, and
 * outside the mini view a light and a dark one too. Covers arrive on two independent paths: the
 * background picture tints four main page colours, while the playing song's picture feeds the
 * contrast colours used by the lyrics and mini groups. Each path stores its new colour before it
 * updates the themed colours that read it. Pickers choose a group at read time, and
 * specificColorsChanged tells readers to ask again.
 */
#include "shell/color_manager.h"

#include "core/services.h"

#include "settings/theme_state.h"
#include "settings/view_state.h"
#include "shell/picture_decoder.h"
#include "shell/picture_loader.h"
#include "songs/cover_picture_handle.h"

#include <QJSEngine>
#include <QQmlEngine>

#include <algorithm>
#include <cmath>

namespace vestrel {

namespace {

// fromRgba keeps the alpha byte, which the plain QColor(QRgb) constructor ignores; the translucent
// values below depend on it.
QColor argb(QRgb value) { return QColor::fromRgba(value); }

const QColor kGrey = argb(CoverPicture::kGrey);

// Saturation and lightness run from 0 to 1, unlike the hue.
struct Hsl {
    double hue;  // degrees, 0 to 360
    double saturation;
    double lightness;
};

Hsl toHsl(const QColor& color) {
    const double r = color.redF(), g = color.greenF(), b = color.blueF();
    const double max = std::max({r, g, b}), min = std::min({r, g, b});
    const double delta = max - min;
    const double lightness = (max + min) / 2;
    double hue = 0;
    // A grey has three equal channels, so delta is 0: the hue stays 0 and the divisions by delta
    // are skipped.
    if (delta > 0) {
        if (max == r)
            hue = 60 * std::fmod((g - b) / delta, 6);
        else if (max == g)
            hue = 60 * ((b - r) / delta + 2);
        else
            hue = 60 * ((r - g) / delta + 4);
        // The red branch goes negative when blue exceeds green: for r 1, g 0, b 0.5 it gives -30,
        // which becomes 330.
        if (hue < 0)
            hue += 360;
    }
    const double saturation = lightness >= 1 ? 0 : std::clamp(delta / (1 - std::abs(2 * lightness - 1)), 0.0, 1.0);
    return {hue, saturation, lightness};
}

// The hue's 60-degree sector decides which channel gets the full chroma and which the partial one;
// match then lifts all three to the wanted lightness. Hue 200, saturation 0.1, lightness 0.9:
// chroma 0.02, sector 3.33, second 0.0133, match 0.89, giving the bytes 227, 230, 232.
QColor fromHsl(const Hsl& hsl) {
    const double chroma = (1 - std::abs(2 * hsl.lightness - 1)) * hsl.saturation;
    const double sector = hsl.hue / 60;
    const double second = chroma * (1 - std::abs(std::fmod(sector, 2) - 1));
    const double match = hsl.lightness - chroma / 2;
    double r = 0, g = 0, b = 0;
    if (sector < 1)
        r = chroma, g = second;
    else if (sector < 2)
        r = second, g = chroma;
    else if (sector < 3)
        g = chroma, b = second;
    else if (sector < 4)
        g = second, b = chroma;
    else if (sector < 5)
        r = second, b = chroma;
    else
        r = chroma, b = second;
    // Clamping comes before scaling so that a rounding error in the sum cannot leave the range 0
    // to 255.
    const auto byte = [match](double c) { return int(std::lround(std::clamp(c + match, 0.0, 1.0) * 255)); };
    return QColor(byte(r), byte(g), byte(b));
}

// Undoes the sRGB encoding of one channel from 0 to 1, because luminance weights apply to linear
// light: 0.5 becomes about 0.214.
double linear(double channel) {
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// A colour with a fixed vivid value, and one whose vivid value is computed at update time.
ThemedColor::Options fixed(QRgb vivid, QRgb light, QRgb dark,
                           ThemedColor::PageType pageType = ThemedColor::PageType::mainPage) {
    return {.vividModeValue = argb(vivid),
            .lightModeValue = argb(light),
            .darkModeValue = argb(dark),
            .pageType = pageType};
}

// The lambda is stored, not its result, so each evaluation sees the cover state of that moment. It
// captures the manager by pointer, which holds because the manager owns the colour.
ThemedColor::Options computed(std::function<QColor()> vivid, QRgb light, QRgb dark,
                              ThemedColor::PageType pageType = ThemedColor::PageType::mainPage) {
    return {.getVividValue = std::move(vivid),
            .lightModeValue = argb(light),
            .darkModeValue = argb(dark),
            .pageType = pageType};
}

// No light or dark value is given, as the mini view is vivid under every theme.
ThemedColor::Options miniView(std::function<QColor()> vivid) {
    return {.getVividValue = std::move(vivid), .pageType = ThemedColor::PageType::miniView};
}

bool isVivid(ThemeType theme) { return theme == ThemeType::vivid; }

}  // namespace

double relativeLuminance(const QColor& color) {
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

// Hues wrap at 360: a cover of hue 300 and saturation 0.2 gets a foreground of hue 120 and a
// highlight of hue 320 with saturation 0.5. The clamp gives even a mid grey cover a tinted
// highlight, 0 + 0.3 being raised to 0.4. Among greys, byte value 178 still counts as dark and 179
// as light.
ContrastColorTextTheme ContrastColorGenerator::generate(const QColor& color) {
    const Hsl hsl = toHsl(color);
    const bool dark = relativeLuminance(color) < 0.45;
    const Hsl foreground{std::fmod(hsl.hue + 180, 360), 0.1, dark ? 0.9 : 0.15};
    const Hsl highlight{std::fmod(hsl.hue + 20, 360), std::clamp(hsl.saturation + 0.3, 0.4, 0.6), dark ? 0.95 : 0.15};
    return {fromHsl(foreground), fromHsl(highlight)};
}

// The lists only take the addresses of members that are constructed later, which is allowed as
// nothing reads them yet. The cover colours and the contrast theme are declared before the themed
// colours, so they already hold their grey values when a lambda can first run; keep that order in
// the class.
ColorManager::ColorManager()
    : myMainPageColors{
#define VESTREL_COLOR_ADDRESS(name) &m_##name,
          VESTREL_MAIN_PAGE_COLORS(VESTREL_COLOR_ADDRESS)},
      myLyricsPageColors{VESTREL_LYRICS_PAGE_COLORS(VESTREL_COLOR_ADDRESS)},
      myMiniViewColors{VESTREL_MINI_VIEW_COLORS(VESTREL_COLOR_ADDRESS)},
#undef VESTREL_COLOR_ADDRESS
      m_currentCoverArtColor(kGrey),
      m_contrastColorTheme(ContrastColorGenerator::generate(kGrey)),
      m_backgroundCoverArtColor(kGrey),
      // Main pages.
      m_pageBackgroundColor(fixed(0x64F5F5F5, 0xFFF5F5F5, 0xFF323232)),
      m_iconColor(fixed(0xFF000000, 0xFF000000, 0xFFBDBDBD)),
      m_textColor(fixed(0xFF212121, 0xFF212121, 0xFFBDBDBD)),
      m_highlightTextColor(fixed(0xFF000000, 0xFF000000, 0xFFE6E6E6)),
      // Both tracks of a switch stand out from the page by at least 3:1 in every theme; the
      // on track takes the theme's strongest foreground (the brighter one in the dark theme,
      // as its icons and bars are).
      m_switchColor(fixed(0xDD000000, 0xDD000000, 0xFFBDBDBD)),
      m_glassColor(fixed(0x4BFFFFFF, 0x80FFFFFF, 0x801E1E1E)),
      m_panelColor(fixed(0x64F5F5F5, 0xFFFFFFFF, 0xFF323232)),
      m_sidebarColor(fixed(0x64EEEEEE, 0xFFFAFAFA, 0xFF373737)),
      m_bottomColor(fixed(0x64FAFAFA, 0xFFF5F5F5, 0xFF3C3C3C)),
      m_searchFieldColor(computed([this] { return withAlpha(coverTint(), 75); }, 0xFFEEEEEE, 0xFF616161)),
      m_buttonColor(computed([this] { return withAlpha(coverTint(), 75); }, 0xFFEEEEEE, 0xFF616161)),
      m_dividerColor(computed([this] { return coverTint(); }, 0xFF9E9E9E, 0xFF616161)),
      m_selectedItemColor(computed([this] { return withAlpha(coverTint(), 75); }, 0xFFEEEEEE, 0xFF616161)),
      m_menuColor(fixed(0x8AFFFFFF, 0xFFFAFAFA, 0xFF424242)),
      m_seekBarColor(fixed(0xFF000000, 0xFF000000, 0xFFBDBDBD)),
      m_volumeBarColor(fixed(0xFF000000, 0xFF000000, 0xFFBDBDBD)),
      // Lyrics page.
      m_lyricsPageBackgroundColor(fixed(0x00000000, 0xFFEEEEEE, 0xFF323232, ThemedColor::PageType::lyricsPage)),
      m_lyricsPageForegroundColor(
          computed([this] { return contrastForeground(); }, 0xFF212121, 0xFFE0E0E0, ThemedColor::PageType::lyricsPage)),
      m_lyricsPageHighlightTextColor(
          computed([this] { return contrastHighlight(); }, 0xFF000000, 0xFFEEEEEE, ThemedColor::PageType::lyricsPage)),
      m_lyricsPageDividerColor(
          computed([this] { return contrastForeground(); }, 0xFF9E9E9E, 0xFF616161, ThemedColor::PageType::lyricsPage)),
      m_lyricsPageButtonColor(computed([this] { return withAlpha(contrastForeground(), 50); }, 0xB3FFFFFF,
                                       0xFF616161, ThemedColor::PageType::lyricsPage)),
      m_lyricsPageSelectedItemColor(computed([this] { return withAlpha(contrastForeground(), 50); }, 0xFFFFFFFF,
                                             0xFF616161, ThemedColor::PageType::lyricsPage)),
      m_lyricsPageMenuColor(fixed(0x1AFFFFFF, 0xFFFAFAFA, 0xFF424242, ThemedColor::PageType::lyricsPage)),
      // Mini view: always vivid.
      m_miniViewForegroundColor(miniView([this] { return contrastForeground(); })),
      m_miniViewHighlightTextColor(miniView([this] { return contrastHighlight(); })),
      m_miniViewDividerColor(miniView([this] { return contrastForeground(); })),
      m_miniViewButtonColor(miniView([this] { return withAlpha(contrastForeground(), 50); })),
      m_miniViewSelectedItemColor(miniView([this] { return withAlpha(contrastForeground(), 50); })),
      m_miniViewMenuColor({.vividModeValue = argb(0x1AFFFFFF), .pageType = ThemedColor::PageType::miniView}),
      // A translucent black on the light and vivid pages: wherever the vivid backdrop is light
      // enough for the theme's black text, this track stands out from it by 3:1 too.
      m_switchOffColor(fixed(0x99000000, 0x99000000, 0xFF8A8A8A)) {
    // The pickers change with any colour and with the screen family showing.
    for (const QList<ThemedColor*>* group : {&myMainPageColors, &myLyricsPageColors, &myMiniViewColors}) {
        for (ThemedColor* color : *group)
            connect(color, &ThemedColor::valueChanged, this, &ColorManager::specificColorsChanged);
    }
    // The notifiers hold different value types, so the element type is spelled out as their common
    // base; a bare braced list could not be deduced.
    for (ValueNotifier* input : std::initializer_list<ValueNotifier*>{
             &viewModeNotifier(), &isLyricsPageOpen(), &mainPageThemeNotifier(), &lyricsPageThemeNotifier()})
        connect(input, &ValueNotifier::changed, this, &ColorManager::specificColorsChanged);
    // Some pickers return a cover colour directly instead of a themed one, so the loop above would
    // not announce its change.
    connect(this, &ColorManager::currentCoverArtColorChanged, this, &ColorManager::specificColorsChanged);
    connect(this, &ColorManager::backgroundCoverArtColorChanged, this, &ColorManager::specificColorsChanged);
}

// An engine that has Services gets the manager of those services; any other engine shares the
// process-wide one.
ColorManager* ColorManager::create(QQmlEngine* engine, QJSEngine*) {
    Services* services = Services::of(engine);
    ColorManager* manager = services ? &services->colors() : &colorManager();
    // Without this the engine would take the singleton as its own and delete it at teardown,
    // though C++ code still uses it.
    QJSEngine::setObjectOwnership(manager, QJSEngine::CppOwnership);
    return manager;
}

void ColorManager::updateMainPageColors() {
    for (ThemedColor* color : myMainPageColors)
        color->updateColor();
    // This colour is in none of the lists, so it has to be updated by name or it would miss a
    // theme change.
    m_switchOffColor.updateColor();
}

void ColorManager::updateLyricsPageColors() {
    for (ThemedColor* color : myLyricsPageColors)
        color->updateColor();
}

void ColorManager::updateMiniViewColors() {
    for (ThemedColor* color : myMiniViewColors)
        color->updateColor();
}

void ColorManager::updateColors() {
    updateMainPageColors();
    updateLyricsPageColors();
    updateMiniViewColors();
}

// A picture's dimmed colour wins over its average. Without one the average is used, which is
// itself grey when there is no picture.
QColor ColorManager::coverTint() const {
    if (m_backgroundPicture && m_backgroundPicture->dimmedColor)
        return *m_backgroundPicture->dimmedColor;
    return m_backgroundCoverArtColor;
}

// The picture and its average are stored first because the four colours read both through
// coverTint. These four are all the colours built on coverTint; another one must be added to the
// list. They are updated even if the average is unchanged, since the dimmed colour may still
// differ.
void ColorManager::updateBigPictureRelatedColors(const CoverPicturePtr& picture) {
    m_backgroundPicture = picture;
    setBackgroundCoverArtColor(picture && picture->averageColor ? *picture->averageColor : kGrey);
    for (ThemedColor* color : {&m_searchFieldColor, &m_buttonColor, &m_dividerColor, &m_selectedItemColor})
        color->updateColor();
}

void ColorManager::setBackgroundCoverArtColor(const QColor& color) {
    if (color == m_backgroundCoverArtColor)
        return;
    m_backgroundCoverArtColor = color;
    emit backgroundCoverArtColorChanged();
}

void ColorManager::setCurrentCoverArtColor(const QColor& color) {
    if (color == m_currentCoverArtColor)
        return;
    m_currentCoverArtColor = color;
    emit currentCoverArtColorChanged();
}

// Generation is deterministic, so an unchanged cover colour gives an equal theme and no signal.
void ColorManager::regenerateContrastColorTheme() {
    const ContrastColorTextTheme theme = ContrastColorGenerator::generate(m_currentCoverArtColor);
    if (theme == m_contrastColorTheme)
        return;
    m_contrastColorTheme = theme;
    emit contrastColorThemeChanged();
}

// The picture is taken by value so that the coroutine's own copy of the pointer keeps it alive
// across the await.
QCoro::Task<> ColorManager::updateCurrentSongColors(CoverPicturePtr picture) {
    // Each request takes a new number and compares it after the await. If song A takes 5 and song
    // B takes 6 before A's colour is ready, A finds 6 and stops, whichever computation ends first.
    const quint64 serial = ++m_songColorSerial;
    const QColor color = co_await computeColor(picture);
    if (serial != m_songColorSerial)
        co_return;  // a later song (or a cleared queue) came first
    // The order matters: the hover flag and the contrast theme are derived from the cover colour,
    // and the group updates below read the contrast theme.
    setCurrentCoverArtColor(color);
    updateHoverFocusColor();
    regenerateContrastColorTheme();
    // Under the light or dark theme the lyrics colours are constants, so a new cover cannot change
    // them.
    if (isVivid(lyricsPageThemeNotifier().value()))
        updateLyricsPageColors();
    // In the other forms this call leaves the mini group as it was.
    if (viewModeNotifier().value() == ViewMode::mini)
        updateMiniViewColors();
}

QCoro::Task<> ColorManager::updateRewrittenPictureColors(CoverPicturePtr picture) {
    // Shares the counter with song loads, so a rewrite and a load overtake each other and only the
    // latest request is applied.
    const quint64 serial = ++m_songColorSerial;
    const QColor color = co_await computeColor(picture);
    if (serial != m_songColorSerial)
        co_return;
    setCurrentCoverArtColor(color);
    regenerateContrastColorTheme();
    updateLyricsPageColors();
}

void ColorManager::resetCurrentCoverArtColor() {
    // Outdates a computation still under way, which would otherwise replace the grey when it
    // finishes.
    ++m_songColorSerial;
    setCurrentCoverArtColor(kGrey);
}

namespace {

// Which screen family the shared dialogs and menus are drawn for.
enum class Family { mini, lyrics, main };

// The mini form is tested first, so it wins even while the lyrics page is open.
Family showingFamily() {
    if (viewModeNotifier().value() == ViewMode::mini)
        return Family::mini;
    return isLyricsPageOpen().value() ? Family::lyrics : Family::main;
}

}  // namespace

QColor ColorManager::getSpecificBgColor() const {
    switch (showingFamily()) {
        case Family::mini:
            return QColor(Qt::transparent);
        case Family::lyrics:
            return m_lyricsPageBackgroundColor.value();
        case Family::main:
            break;
    }
    return m_panelColor.value();
}

// The main pages are based on the background picture's colour; the lyrics page and the mini view
// on the playing song's.
QColor ColorManager::getSpecificBgBaseColor() const {
    return showingFamily() == Family::main ? m_backgroundCoverArtColor : m_currentCoverArtColor;
}

// Expands to one getter that reads a themed colour of the showing family. The arguments are member
// names without their m_ prefix, which is pasted on, so a misspelt name fails to compile.
#define VESTREL_PICK(function, miniColor, lyricsColor, mainColor) \
    QColor ColorManager::function() const {                       \
        switch (showingFamily()) {                                \
            case Family::mini:                                    \
                return m_##miniColor.value();                     \
            case Family::lyrics:                                  \
                return m_##lyricsColor.value();                   \
            case Family::main:                                    \
                break;                                            \
        }                                                         \
        return m_##mainColor.value();                             \
    }
// Text and icons share the foreground colour in the mini view and on the lyrics page; only the
// main pages tell them apart.
VESTREL_PICK(getSpecificTextColor, miniViewForegroundColor, lyricsPageForegroundColor, textColor)
VESTREL_PICK(getSpecificIconColor, miniViewForegroundColor, lyricsPageForegroundColor, iconColor)
VESTREL_PICK(getSpecificButtonColor, miniViewButtonColor, lyricsPageButtonColor, buttonColor)
VESTREL_PICK(getSpecificHighlightTextColor, miniViewHighlightTextColor, lyricsPageHighlightTextColor,
             highlightTextColor)
VESTREL_PICK(getSpecificDividerColor, miniViewDividerColor, lyricsPageDividerColor, dividerColor)
VESTREL_PICK(getSpecificSelectedItemColor, miniViewSelectedItemColor, lyricsPageSelectedItemColor, selectedItemColor)
#undef VESTREL_PICK

QColor ColorManager::getSpecificLyricsPageCoverArtBaseColor() const {
    // The vivid background of the lyrics page is fully transparent (0x00000000), so the cover
    // colour stands in as the base there.
    return isVivid(lyricsPageThemeNotifier().value()) ? m_currentCoverArtColor : m_lyricsPageBackgroundColor.value();
}

// An empty result means one thing only: the theme is vivid and the picture's average is not
// computed yet. A missing picture gives grey instead, so callers can tell waiting from having
// nothing to wait for.
std::optional<QColor> ColorManager::getSpecificMainPageCoverArtBaseColorForm(const CoverPicturePtr& picture) const {
    if (!isVivid(mainPageThemeNotifier().value()))
        return m_panelColor.value();
    if (!picture)
        return kGrey;
    return picture->averageColor;
}

std::optional<QColor> ColorManager::getSpecificMainPageSearchFieldColorForm(const CoverPicturePtr& picture) const {
    if (!isVivid(mainPageThemeNotifier().value()))
        return m_searchFieldColor.value();
    // The alpha 0x4B is 75, the same as for a computed average below, so both cases are equally
    // translucent.
    if (!picture)
        return argb(0x4B9E9E9E);
    if (!picture->averageColor)
        return std::nullopt;
    return withAlpha(*picture->averageColor, 75);
}

namespace {
// An empty optional becomes an invalid QVariant, which QML receives as undefined.
QVariant toVariant(const std::optional<QColor>& color) { return color ? QVariant::fromValue(*color) : QVariant(); }
}  // namespace

QVariant ColorManager::mainPageCoverArtBaseColorFor(const QVariant& picture) const {
    return toVariant(getSpecificMainPageCoverArtBaseColorForm(CoverPictureHandle::fromVariant(picture)));
}

QVariant ColorManager::mainPageSearchFieldColorFor(const QVariant& picture) const {
    return toVariant(getSpecificMainPageSearchFieldColorForm(CoverPictureHandle::fromVariant(picture)));
}

ValueNotifier* ColorManager::mainPageThemeNotifierObject() { return &mainPageThemeNotifier(); }

ValueNotifier* ColorManager::lyricsPageThemeNotifierObject() { return &lyricsPageThemeNotifier(); }

// Never deleted, so the pointers to its colours that QML holds stay valid until the process ends.
ColorManager& colorManager() {
    static auto* manager = new ColorManager;
    return *manager;
}

// The mini view follows the cover whatever the themes are, the lyrics page only when vivid. A
// cover with luma below 0.5 then asks for light highlights. Otherwise only the dark main theme
// does, so a vivid main page gets dark highlights whatever its background picture.
void updateHoverFocusColor() {
    ColorManager& manager = colorManager();
    const bool followsCover = (isLyricsPageOpen().value() && isVivid(lyricsPageThemeNotifier().value())) ||
                              viewModeNotifier().value() == ViewMode::mini;
    const bool light = followsCover ? lumaOf(manager.currentCoverArtColor()) < 0.5
                                    : mainPageThemeNotifier().value() == ThemeType::dark;
    manager.lightHoverFocusColorNotifier.setValue(light);
}

}  // namespace vestrel
