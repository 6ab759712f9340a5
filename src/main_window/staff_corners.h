#pragma once
#include <QString>
#include <QUrl>
#include <functional>

namespace kiosk {

// The address of a details page of the web service ("/details/Info1.php"
// terms, "/details/Info2.php" privacy): always https, on the service's own
// host (install.ini's https base when it names that host, else the host of
// m_BaseURL). Invalid when no host is known.
QUrl DetailsPageUrl(const QString& page);

// Hands a details page to the system browser; only an https address on the
// service's own host is ever opened.
bool OpenDetailsPage(const QString& page);

// Tests replace the browser; nullptr restores QDesktopServices::openUrl.
void SetBrowserOpener(std::function<void(const QUrl&)> opener);

}  // namespace kiosk
