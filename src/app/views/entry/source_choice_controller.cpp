/*
 * Switches the active source while the first-launch screen is open, then ends the first launch.
 * The first read and each choice end in the same folder read, and the generation number tells
 * which of several overlapping reads may still report ready. The operations are coroutines that
 * can outlast the controller, so after a wait they touch it only through a guarded pointer.
 */
#include "views/entry/source_choice_controller.h"

#include "collections/library_loader.h"
#include "core/app_globals.h"
#include "core/app_localizations.h"
#include "library/library.h"
#include "settings/client_factories.h"
#include "settings/config.h"
#include "views/view_dialogs.h"

#include <QPointer>

namespace vestrel {

SourceChoiceController::SourceChoiceController(QObject* parent) : QObject(parent) {}

SourceChoiceController::SourceChoiceController(Services& services, QObject* parent)
    : QObject(parent), ServicesReceiver(services) {
    receiveServices();
}

void SourceChoiceController::receiveServices() { readFolders(m_generation); }

QStringList SourceChoiceController::sources() {
    QStringList names;
    for (SourceType type : kAllSourceTypes)
        names.append(sourceTypeName(type));
    return names;
}

QString SourceChoiceController::source() const { return sourceTypeName(sourceType()); }

bool SourceChoiceController::firstLaunch() const { return isFirstLaunch(); }

QString SourceChoiceController::displayName(const QString& source) const {
    const std::optional<SourceType> type = sourceTypeFromName(source);
    // A name that matches no source type is shown as it came.
    return type ? getSourceTypeDisplayName(getAppLocalizations(), *type) : source;
}

void SourceChoiceController::chooseSource(const QString& source) {
    if (const std::optional<SourceType> type = sourceTypeFromName(source))
        chooseSourceAsync(*type);
}

void SourceChoiceController::getStart() { getStartAsync(); }

void SourceChoiceController::setReady(bool ready) {
    if (m_ready == ready)
        return;
    m_ready = ready;
    emit readyChanged();
}

QCoro::Task<> SourceChoiceController::readFolders(int generation) {
    QPointer<SourceChoiceController> self(this);
    if (const std::shared_ptr<Library> current = services().currentLibrary())
        co_await current->initFolders();
    // The controller may be gone after the wait, or a later choice may have raised the generation.
    // If the read for generation 1 ends when the number is already 2, it leaves `ready` alone and
    // the read for 2 sets it. Without a current library there is no wait and `ready` is set at
    // once.
    if (self && generation == m_generation)
        setReady(true);
}

QCoro::Task<> SourceChoiceController::chooseSourceAsync(SourceType source) {
    Services& services = this->services();
    setSourceType(source);
    // Dropped before the checks below, so that a local source, or a streaming source with no saved
    // address, does not keep the client of the previous one.
    services.streamClient() = nullptr;
    if (isStreamSourceType(source)) {
        const Config::ConnectionFields fields = services.config().fieldsOf(source);
        if (fields.baseUrl->has_value() && clientFactories().createStreamClient) {
            const ServerCredentials saved{fields.baseUrl->value_or(QString()), fields.username->value_or(QString()),
                                          fields.password->value_or(QString())};
            services.streamClient() = clientFactories().createStreamClient(source, saved);
        }
    }
    setLibrary(std::make_shared<Library>());
    // Raised before the signals, so that a handler reading `generation` gets the new number, and
    // `ready` is already false when the view hears of the new source.
    const int generation = ++m_generation;
    setReady(false);
    emit sourceChanged();
    co_await readFolders(generation);
}

QCoro::Task<bool> SourceChoiceController::getStartAsync() {
    QPointer<SourceChoiceController> self(this);
    // Taken before the dialog, because the controller may be destroyed while the question is open.
    Services& services = this->services();
    if (isStreamSource() && !services.streamClient()) {
        const AppLocalizations& texts = getAppLocalizations();
        QString title = getSourceTypeDisplayName(texts, sourceType()) + QLatin1Char(' ') + texts.isNotConnected();
        const bool confirmed = co_await confirmInDialog(services, std::move(title));
        if (!confirmed)
            co_return false;
    }
    // A second press while the first synchronisation runs does nothing.
    if (!isFirstLaunch())
        co_return false;
    // There is no wait between the test and this line, so of two presses that were both confirmed
    // only the first goes on.
    isFirstLaunch() = false;
    LibraryLoader::writeVersionFile();
    if (self)
        emit self->firstLaunchChanged();
    services.config().save();
    co_await LibraryLoader::firstSync();
    co_return true;
}

}  // namespace vestrel
