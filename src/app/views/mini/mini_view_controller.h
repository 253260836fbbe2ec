#pragma once
// The rules of the mini player: how the window's size splits into the main area and the
// bottom panel, the control overlay that hides a while after the pointer leaves, the
// lyrics and queue buttons that open, swap and close the panel (resizing the window), and
// the way back to the normal form. The song's texts and picture come from TransportController.
//
// The layout values themselves are process-wide (shell/window_values.h) because the
// window listener stores them in "window_config.json" and snaps the window to them.

#include "core/value_notifier.h"
#include "views/view_services.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

namespace vestrel {

class MiniViewController : public QObject, public ServicesReceiver {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(double mainHeight READ mainHeight NOTIFY layoutChanged)
    Q_PROPERTY(bool displayBottom READ displayBottom NOTIFY layoutChanged)
    Q_PROPERTY(bool displayLyrics READ displayLyrics NOTIFY layoutChanged)
    // The main area is high enough for the cover form.
    Q_PROPERTY(bool coverForm READ coverForm NOTIFY layoutChanged)
    Q_PROPERTY(bool overlayShown READ overlayShown NOTIFY overlayShownChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)

public:
    // The main area shows the cover above this height, the compact song tile at or below it.
    static constexpr double kCoverFormMinHeight = 150;
    // The queue panel shows the queue only when it is higher than this.
    static constexpr double kQueuePanelMinHeight = 60;
    // Opening the panel adds this much height, up to kMaxHeight; the panel never makes the
    // window taller than kMaxHeight.
    static constexpr double kPanelOpenStep = 300;
    static constexpr double kMaxHeight = 950;
    static inline const QString kDesktopLyricsRemoved = QStringLiteral("Desktop lyrics has been removed");

    struct Layout {
        double mainHeight;
        bool displayBottom;
        bool operator==(const Layout&) const = default;
    };
    // The geometry rules for a w x h window whose main area is `layout.mainHeight` high,
    // applied until the layout no longer changes.
    static Layout applyRules(double width, double height, Layout layout);

    struct PanelChange {
        bool displayBottom;
        bool displayLyrics;
        std::optional<QSizeF> windowSize;  // none: the window keeps its size
        bool operator==(const PanelChange&) const = default;
    };
    // What the queue button (`lyricsButton` false) or the lyrics button does to the panel
    // of a window of `window` size.
    static PanelChange pressPanelButton(bool lyricsButton, QSizeF window, double mainHeight, bool displayBottom,
                                        bool displayLyrics);

    // Asks the window for a new size; the main window by default. Tests replace it.
    static inline std::function<void(QSize)> resizeWindow;
    // Starts a system move of the window; the main window's by default. Tests replace it.
    static inline std::function<bool()> startWindowMove;

    // QML makes it with no services; C++ hands them over.
    explicit MiniViewController(QObject* parent = nullptr);
    explicit MiniViewController(Services& services, QObject* parent = nullptr);
    ~MiniViewController() override;

    double mainHeight() const;
    bool displayBottom() const;
    bool displayLyrics() const;
    bool coverForm() const { return mainHeight() > kCoverFormMinHeight; }
    // A queue panel this high shows the queue.
    Q_INVOKABLE bool queueFits(double panelHeight) const { return panelHeight > kQueuePanelMinHeight; }
    bool overlayShown() const;
    bool dragging() const { return m_dragging; }

    // A build at window size w x h: the geometry rules (not while the window switches
    // form), then the overlay shows.
    Q_INVOKABLE void layout(double width, double height);
    // Pointer on the main area: the overlay shows and a pending hide is cancelled; off it:
    // the overlay hides after WindowGeometryStore::miniOverlayHideDelay, unless the window is
    // being dragged or a hide is pending already.
    Q_INVOKABLE void pointerEntered();
    Q_INVOKABLE void pointerExited();
    // A drag of the main area moves the window; no hide starts until the pointer is back.
    Q_INVOKABLE void startDrag();
    Q_INVOKABLE void pressQueueButton(double width, double height);
    Q_INVOKABLE void pressLyricsButton(double width, double height);
    Q_INVOKABLE void pressDesktopLyricsButton();
    Q_INVOKABLE void backToNormalMode();
    // The colours of the mini form once it is drawn, and the hover colour when it goes.
    Q_INVOKABLE void firstFrameDrawn();

signals:
    void layoutChanged();
    void overlayShownChanged();
    void draggingChanged();

private:
    void followLayout();
    void pressPanelButton(bool lyricsButton, double width, double height);
    void setDragging(bool dragging);

    bool m_dragging = false;
};

}  // namespace vestrel
