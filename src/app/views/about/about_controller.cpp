#include "views/about/about_controller.h"

#include "collections/library_loader.h"

#include <QDesktopServices>
#include <QUrl>

namespace vestrel {

QString AboutController::version() const { return LibraryLoader::kVersion; }

QString AboutController::copyright() const { return QStringLiteral("Copyright \u00A9 2026 The Vestrel developers"); }

void AboutController::openPrivacy() const { QDesktopServices::openUrl(QUrl(kPrivacyPolicyUrl)); }

void AboutController::openGitHub() const { QDesktopServices::openUrl(QUrl(kRepositoryUrl)); }

}  // namespace vestrel
