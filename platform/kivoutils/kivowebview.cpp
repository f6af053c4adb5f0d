/*
 * Builds a widget around a page object and an engine view that comes from a separately loaded
 * library. The constructor makes the page first, hands it to the engine's entry function and then
 * tells the page which engine it has. Loading, URL and scroll bar calls go to the engine, and are
 * dropped when there is none.
 */
#include "platform/kivoutils/kivowebview.h"

#include "platform/kivoutils/kivowebengineview.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomoduleentry.h"

#include <QVBoxLayout>

namespace {
const char *const kWebModule = "KivoWebView";

// The engine's entry, resolved once: the library sits beside this one.
KivoWebEngineCreateView engineEntry()
{
    // A local static is initialised once, so a failed lookup is kept too: later views get null at
    // once, with no second attempt or log line.
    static const KivoWebEngineCreateView entry = []() -> KivoWebEngineCreateView {
        QString error;
        auto create = reinterpret_cast<KivoWebEngineCreateView>(
            kivoModuleEntry(QStringLiteral("libKivoWebEngine.so"), KIVO_WEB_ENGINE_CREATE_VIEW, &error));
        if (!create)
            KIVO_LOG_ERROR(kWebModule, "[ERROR][%s][%s] no web engine: %s", error.toUtf8().constData());
        return create;
    }();
    return entry;
}
} // namespace

KivoWebView::KivoWebView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("web_view"));
    m_page = new KivoWebPage(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (KivoWebEngineCreateView create = engineEntry()) {
        m_engine = create(this, m_page);
        if (m_engine) {
            layout->addWidget(m_engine->widget());
            m_page->setEngineView(m_engine);
        }
    }
}

KivoWebView::~KivoWebView()
{
    // The page is detached first, so that it holds no pointer to an engine being deleted.
    m_page->setEngineView(nullptr);
    delete m_engine;
}

void KivoWebView::setScrollbarVisible(Qt::Orientation orientation, bool visible)
{
    if (m_engine)
        m_engine->setScrollbarVisible(orientation, visible);
}

void KivoWebView::setJsBridgeFunc(const KivoWebPage::JsBridgeFunc &func)
{
    // Kept by the page, so it can be set without an engine.
    m_page->setJsBridgeFunc(func);
}

KivoWebPage *KivoWebView::page() const
{
    return m_page;
}

void KivoWebView::load(const QUrl &url)
{
    if (m_engine)
        m_engine->loadUrl(url);
}

void KivoWebView::setHtml(const QString &html, const QUrl &baseUrl)
{
    if (m_engine)
        m_engine->loadHtml(html, baseUrl);
}

QUrl KivoWebView::url() const
{
    return m_engine ? m_engine->currentUrl() : QUrl();
}

bool KivoWebView::hasEngine() const
{
    return m_engine != nullptr;
}
