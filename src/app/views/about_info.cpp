#include "views/about_info.h"

#include "collections/loader.h"

#include <QDesktopServices>
#include <QUrl>

namespace vestrel {

QString AboutInfo::version() const { return Loader::kVersion; }

QString AboutInfo::copyright() const { return QStringLiteral("Copyright \u00A9 2026 The Vestrel developers"); }

void AboutInfo::openPrivacy() const { QDesktopServices::openUrl(QUrl(kPrivacyPolicyUrl)); }

void AboutInfo::openGitHub() const { QDesktopServices::openUrl(QUrl(kRepositoryUrl)); }

}  // namespace vestrel
