/*
 * Puts the KivoWebPage's verdict in front of WebKit's own: a refused address stops there, while an
 * accepted one, or one asked for after the KivoWebPage is gone, still goes through QWebPage's
 * rule.
 */
#include "platform/kivowebengine/kivowebkitpage.h"

#include "platform/kivoutils/kivowebpage.h"

#include <QNetworkRequest>

KivoWebKitPage::KivoWebKitPage(KivoWebPage *page, QObject *parent)
    : QWebPage(parent)
    , m_page(page)
{
}

KivoWebKitPage::~KivoWebKitPage() = default;

bool KivoWebKitPage::acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type)
{
    if (m_page && !m_page->acceptNavigation(request.url()))
        return false;
    return QWebPage::acceptNavigationRequest(frame, request, type);
}
