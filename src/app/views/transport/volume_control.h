#pragma once
// The rules of the volume slider and the speaker button: dragging, scrolling in steps,
// muting and unmuting. Every speaker shares one remembered volume (`mutedVolume`), so
// muting with one and unmuting with another restores the same volume.

#include "playback/playback_engine.h"
#include "views/view_services.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>

#include <optional>

namespace vestrel {

class VolumeControl : public QObject, public ServicesReceiver {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY volumeChanged)

public:
    // One wheel or trackpad scroll.
    static constexpr double kScrollStep = 0.02;

    // QML makes it with no services; C++ hands them over.
    explicit VolumeControl(QObject* parent = nullptr);
    explicit VolumeControl(Services& services, QObject* parent = nullptr);

    // The volume the user last muted; forgotten once a speaker is drawn at a volume other
    // than zero. Lives for the process, never stored.
    static std::optional<double>& mutedVolume();
    // The volume after one scroll of vertical amount `deltaY` (negative is up).
    static double afterScroll(double volume, double deltaY);

    double volume() const { return engine().volumeNotifier().value(); }
    bool muted() const { return volume() == 0; }

    // A drag of the slider moved to `value`; dragEnded stores the result.
    Q_INVOKABLE void dragTo(double value);
    Q_INVOKABLE void dragEnded();
    Q_INVOKABLE void scroll(double deltaY);
    Q_INVOKABLE void speakerPressed();
    // A speaker is drawn (at the current volume).
    Q_INVOKABLE void speakerShown();

signals:
    void volumeChanged();

private:
    void receiveServices() override;
    PlaybackEngine& engine() const { return services().engine(); }
    void apply(double value);
};

}  // namespace vestrel
