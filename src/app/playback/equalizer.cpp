/*
 * Holds ten gains in dB and turns them into the text of an audio filter. Both panel changes
 * announce gainsChanged at once, while applyRequested comes from the debounce timer after a slider
 * move and directly after a reset. The media engine is not touched here: whoever handles
 * applyRequested reads the gains and sends the filter.
 */
#include "playback/equalizer.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace vestrel {

namespace {

// Which of the ten gains drives each of the 18 filter bands; -1: 0 dB.
constexpr std::array<int, 18> kFilterBandSource{0, -1, 1, 2, -1, 3, 4, -1, 5, 6, -1, 7, -1, 8, -1, 9, 9, 9};

}  // namespace

Equalizer::Equalizer(QObject* parent) : QObject(parent) {
    m_debounce.setSingleShot(true);
    connect(&m_debounce, &QTimer::timeout, this, &Equalizer::applyRequested);
}

QString Equalizer::filterText(const EqualizerGains& gains) {
    if (std::all_of(gains.begin(), gains.end(), [](double gain) { return std::abs(gain) < 0.01; }))
        return {};
    QStringList entries;
    for (int band = 0; band < int(kFilterBandSource.size()); ++band) {
        const int source = kFilterBandSource[band];
        const double db = source < 0 ? 0.0 : gains[source];
        // Filter bands count from 1 and take a factor, not dB. With gains[1] at +6 dB, index 2
        // gives 10^(6/20), written "3b=1.995"; index 1 has no source and gives "2b=1.000".
        entries.append(QString::number(band + 1) + QStringLiteral("b=") +
                       QString::number(std::pow(10.0, db / 20.0), 'f', 3));
    }
    return QStringLiteral("superequalizer=") + entries.join(u':');
}

QString Equalizer::frequencyLabel(int hz) {
    return hz < 1000 ? QString::number(hz) : QString::number(hz / 1000) + u'k';
}

QString Equalizer::gainLabel(double gain) {
    // qRound takes halves away from zero; "-0" never shows.
    const int whole = qRound(gain);
    return QString::number(whole == 0 ? 0 : whole) + QStringLiteral(" dB");
}

void Equalizer::setGain(int band, double gain) {
    // NaN has to be refused here because std::clamp would pass it through.
    if (band < 0 || band >= kEqualizerBands || std::isnan(gain))
        return;
    gains[band] = std::clamp(gain, kMinGain, kMaxGain);
    emit gainsChanged();
    // Starting a running timer restarts it, so a steady drag keeps postponing the application.
    m_debounce.start(applyDelay);
}

void Equalizer::reset() {
    gains.fill(0.0);
    emit gainsChanged();
    emit applyRequested();
}

void Equalizer::cancelPending() { m_debounce.stop(); }

QString Equalizer::gainLabelOf(int band) const {
    return band >= 0 && band < kEqualizerBands ? gainLabel(gains[band]) : QString();
}

// Emits gainsChanged alone, so the caller has to get the new gains applied.
void Equalizer::setGains(const EqualizerGains& values) {
    gains = values;
    emit gainsChanged();
}

QVariantList Equalizer::gainList() const {
    QVariantList list;
    for (const double gain : gains)
        list.append(gain);
    return list;
}

QStringList Equalizer::frequencyLabels() const {
    QStringList labels;
    for (const int hz : freqs)
        labels.append(frequencyLabel(hz));
    return labels;
}

}  // namespace vestrel
