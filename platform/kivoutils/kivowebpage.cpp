#include "platform/kivoutils/kivowebpage.h"

#ifdef RILO_HAVE_WEBKIT
#include <QNetworkRequest>

KivoWebPage::KivoWebPage(QObject *parent)
    : QWebPage(parent)
{
}

KivoWebPage::~KivoWebPage() = default;

void KivoWebPage::setJsBridgeFunc(const JsBridgeFunc &func)
{
    m_bridge = func;
}

bool KivoWebPage::acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type)
{
    const QUrl url = request.url();
    emit navigationRequest(url);
    if (m_bridge && m_bridge(url.toString()))
        return false;
    return QWebPage::acceptNavigationRequest(frame, request, type);
}
#endif
