#pragma once
// The rules of the seek bar: the total length of the current song, the position shown
// (the finger's while the bar is touched), the side inset, and touching. Dragging moves
// only the shown position; the engine seeks once, when the finger is lifted, and the
// chosen position stays shown until that seek has completed.

#include "playback/playback_engine.h"
#include "views/view_services.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>

#include <optional>

namespace vestrel {

class SeekBarController : public QObject, public ServicesReceiver {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The laid-out width of the whole control.
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY geometryChanged)
    Q_PROPERTY(bool isMini READ isMini WRITE setIsMini NOTIFY geometryChanged)
    // The window is narrow (phone-style form).
    Q_PROPERTY(bool narrow READ narrow WRITE setNarrow NOTIFY geometryChanged)
    Q_PROPERTY(double horizontalPadding READ horizontalPadding NOTIFY geometryChanged)
    // Whole milliseconds.
    Q_PROPERTY(double total READ total NOTIFY totalChanged)
    Q_PROPERTY(double shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(QString shownText READ shownText NOTIFY shownChanged)
    // The position the track draws: whole seconds while playing where a second moves the
    // thumb by a few pixels at most, so the track and the time text change in one frame;
    // the shown position itself while touched.
    Q_PROPERTY(double trackShown READ trackShown NOTIFY shownChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY totalChanged)
    Q_PROPERTY(bool isPressed READ isPressed NOTIFY pressedChanged)

public:
    static constexpr double kSideInset = 45;

    // QML makes it with no services; C++ hands them over.
    explicit SeekBarController(QObject* parent = nullptr);
    explicit SeekBarController(Services& services, QObject* parent = nullptr);

    // (x - P) / (W - 2P) clamped to 0..1, times `total`; 0 when the bar is not wider than
    // its insets.
    static double positionAt(double x, double width, double padding, double total);
    // Pixels of track a second may move the thumb by and still be drawn once a second.
    static constexpr double kSecondStepPixels = 4;
    // The position the track draws for `shown` of `total` ms on a track `trackWidth` wide:
    // `shown` while `touched` or where a second spans more than kSecondStepPixels, else
    // `shown` down to its whole second.
    static double trackPositionFor(double shown, double total, double trackWidth, bool touched);

    double width() const { return m_width; }
    void setWidth(double width);
    bool isMini() const { return m_isMini; }
    void setIsMini(bool value);
    bool narrow() const { return m_narrow; }
    void setNarrow(bool value);
    double horizontalPadding() const { return (m_isMini || m_narrow) ? 0 : kSideInset; }

    double total() const;
    double shown() const;
    QString shownText() const;
    double trackShown() const;
    QString totalText() const;
    bool isPressed() const { return m_isPressed; }
    std::optional<double> dragValue() const { return m_dragValue; }

    // Sets the shown position to the one under `x`.
    Q_INVOKABLE void seekByTouch(double x);
    Q_INVOKABLE void press();
    Q_INVOKABLE void dragTo(double x);
    // The end of a drag: seeks to the dragged position.
    Q_INVOKABLE void endDrag();
    // Press and release without a drag: seeks to the position under `x`.
    Q_INVOKABLE void tap(double x);
    // A vertical drag began on the bar: it is no seek.
    Q_INVOKABLE void verticalDragStarted();

signals:
    void geometryChanged();
    void totalChanged();
    void shownChanged();
    void pressedChanged();

private:
    void receiveServices() override;
    PlaybackEngine& engine() const { return services().engine(); }
    bool hasSong() const { return engine().currentSongNotifier().value() != nullptr; }
    void setPressed(bool value);
    void setDragValue(std::optional<double> value);
    QCoro::Task<> seekToDragValue();

    double m_width = 0;
    bool m_isMini = false;
    bool m_narrow = false;
    bool m_isPressed = false;
    std::optional<double> m_dragValue;
    quint64 m_seekGeneration = 0;
};

}  // namespace vestrel
