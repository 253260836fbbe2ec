/*
 * Answers keys and gamepad intents from two fixed tables and holds the shared accent flag. An
 * empty step names no region and does not stop the input, so whatever a table leaves out remains
 * available inside the region.
 */
#include "views/bigpicture/big_picture_rules.h"

namespace vestrel {

RegionStep regionIntentStep(BigRegion region, Gamepad::Intent intent) {
    switch (region) {
        case BigRegion::top:
            if (intent == Gamepad::FocusDown)
                return {BigRegion::content, true};
            if (intent == Gamepad::FocusUp)
                return {BigRegion::bottom, true};
            return {};
        case BigRegion::content:
            // Up and Down are left to the panel here; Dismiss alone moves the focus out.
            if (intent == Gamepad::Dismiss)
                return {BigRegion::top, true};
            return {};
        case BigRegion::bottom:
            if (intent == Gamepad::FocusDown || intent == Gamepad::Dismiss)
                return {BigRegion::top, true};
            if (intent == Gamepad::FocusUp)
                return {BigRegion::content, true};
            return {};
    }
    return {};
}

RegionStep regionKeyStep(BigRegion region, int key) {
    switch (region) {
        case BigRegion::top:
            if (key == Qt::Key_Down)
                return {BigRegion::content, true};
            if (key == Qt::Key_Up)
                return {BigRegion::bottom, true};
            return {};
        case BigRegion::content:
            if (key == Qt::Key_Back || key == Qt::Key_T)
                return {BigRegion::top, true};
            return {};
        case BigRegion::bottom:
            // Down wraps round to the top bar, mirroring Up there. Back is not consumed here,
            // unlike Dismiss in the intent table.
            if (key == Qt::Key_Down)
                return {BigRegion::top, true};
            if (key == Qt::Key_Up)
                return {BigRegion::content, true};
            return {};
    }
    return {};
}

bool bigPageHasOptions(int page, SourceType source) {
    // A number outside the enum, such as 9, reaches the default and gives false.
    switch (static_cast<BigPage>(page)) {
        case BigPage::songs:
        case BigPage::artists:
        case BigPage::albums:
            return true;
        case BigPage::mostPlayed:
        case BigPage::recentlyPlayed:
            return source != SourceType::navidrome;
        default:
            return false;
    }
}

Notifier<bool>& useCurrentSongForBg() {
    // Built on the first call and shared by all later ones, so a change reaches every holder of
    // the reference.
    static Notifier<bool> value{true};
    return value;
}

}  // namespace vestrel
