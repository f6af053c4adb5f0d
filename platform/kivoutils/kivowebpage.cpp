/*
 * Stands between a web view's engine and the program: settings go down to the engine while one is
 * set, and navigation requests come up to listeners and the bridge.
 */
#include "platform/kivoutils/kivowebpage.h"

#include "platform/kivoutils/kivowebengineview.h"

KivoWebPage::KivoWebPage(QObject *parent)
    : QObject(parent)
{
}

KivoWebPage::~KivoWebPage() = default;

void KivoWebPage::setJsBridgeFunc(const JsBridgeFunc &func)
{
    m_bridge = func;
}

void KivoWebPage::setAttribute(WebAttribute attribute, bool on)
{
    if (m_engine)
        m_engine->setWebAttribute(attribute, on);
}

bool KivoWebPage::testAttribute(WebAttribute attribute) const
{
    return m_engine && m_engine->testWebAttribute(attribute);
}

void KivoWebPage::setNetworkAccessManager(QNetworkAccessManager *manager)
{
    m_manager = manager;
    if (m_engine)
        m_engine->setNetworkAccessManager(manager);
}

QNetworkAccessManager *KivoWebPage::networkAccessManager() const
{
    return m_manager;
}

bool KivoWebPage::acceptNavigation(const QUrl &url)
{
    // Emitted before the bridge is asked, so listeners also hear of URLs it takes. Without a
    // bridge every URL may load.
    emit navigationRequest(url);
    return !(m_bridge && m_bridge(url.toString()));
}

void KivoWebPage::setEngineView(KivoWebEngineView *engine)
{
    m_engine = engine;
}
