#pragma once
// The ten-band equalizer: its gains, the audio filter that carries them to the media
// engine, and the rules of its panel (slider moves applied 200 ms after the last one,
// reset applied at once). The engine applies the filter and keeps the gains' file.

#include "playback/playback_state_files.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>

#include <chrono>

namespace vestrel {

class Equalizer : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList gains READ gainList NOTIFY gainsChanged)
    Q_PROPERTY(QStringList frequencyLabels READ frequencyLabels CONSTANT)

public:
    // Band centres in Hz.
    static constexpr std::array<int, kEqualizerBands> freqs{31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
    static constexpr double kMinGain = -12.0;
    static constexpr double kMaxGain = 12.0;
    // How long after the last slider move the gains are applied.
    static inline std::chrono::milliseconds applyDelay{200};

    explicit Equalizer(QObject* parent = nullptr);

    // In dB, all 0 at start.
    EqualizerGains gains{};

    // The "superequalizer" filter of the gains: its 18 bands take the ten gains (the
    // bands in between 0 dB, the last three the 16 kHz gain) as linear factors with three
    // decimals. Empty when every gain is within 0.01 dB of 0, which removes the filter.
    static QString filterText(const EqualizerGains& gains);
    // "31", ..., "500", "1k", ..., "16k".
    static QString frequencyLabel(int hz);
    // The gain rounded to a whole number and " dB".
    static QString gainLabel(double gain);

    // The panel: a slider moved. Sets the gain (kept within +-12 dB) at once and applies
    // the gains `applyDelay` after the last move.
    Q_INVOKABLE void setGain(int band, double gain);
    // The panel: every gain to 0, applied at once; an application already scheduled
    // still runs.
    Q_INVOKABLE void reset();
    // The panel closed: a scheduled application is dropped (the gains stay).
    Q_INVOKABLE void cancelPending();
    Q_INVOKABLE QString gainLabelOf(int band) const;

    // Replaces all gains (from the state file).
    void setGains(const EqualizerGains& gains);

    QVariantList gainList() const;
    QStringList frequencyLabels() const;

signals:
    void gainsChanged();
    // The gains should reach the media engine now.
    void applyRequested();

private:
    QTimer m_debounce;
};

}  // namespace vestrel
