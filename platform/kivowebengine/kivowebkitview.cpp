/*
 * Turns calls on the KivoWebEngineView interface into calls on a QWebView and its page. The
 * exported factory builds the view as a child of the KivoWebView, and the constructor installs a
 * KivoWebKitPage before anything can load, so that the first address is already put to the
 * KivoWebPage. Load signals go straight on to the KivoWebView, while scroll bar, attribute and
 * network settings go to the page made in the constructor.
 */
#include "platform/kivowebengine/kivowebkitview.h"

#include "platform/kivowebengine/kivowebkitpage.h"
#include "platform/kivoutils/kivowebpage.h"
#include "platform/kivoutils/kivowebview.h"

#include <QWebFrame>
#include <QWebSettings>

namespace {
QWebSettings::WebAttribute webKitAttribute(int attribute)
{
    switch (attribute) {
    case KivoWebPage::AutoLoadImages:
        return QWebSettings::AutoLoadImages;
    case KivoWebPage::JavascriptEnabled:
        return QWebSettings::JavascriptEnabled;
    case KivoWebPage::WebGLEnabled:
        return QWebSettings::WebGLEnabled;
    case KivoWebPage::Accelerated2dCanvasEnabled:
        return QWebSettings::Accelerated2dCanvasEnabled;
    case KivoWebPage::AcceleratedCompositingEnabled:
        return QWebSettings::AcceleratedCompositingEnabled;
    case KivoWebPage::LocalStorageEnabled:
        return QWebSettings::LocalStorageEnabled;
    // A value without a case of its own lands on the plugins attribute, so a new attribute needs
    // its case here before it is set or tested.
    default:
        return QWebSettings::PluginsEnabled;
    }
}
} // namespace

// C linkage keeps the symbol unmangled, so the function can be looked up by name in the built
// library.
extern "C" Q_DECL_EXPORT KivoWebEngineView *kivo_web_engine_create_view(KivoWebView *view, KivoWebPage *page)
{
    return new KivoWebKitView(view, page);
}

KivoWebKitView::KivoWebKitView(KivoWebView *view, KivoWebPage *page)
    : QWebView(view)
{
    setObjectName(QStringLiteral("web_engine_view"));
    // The view is the page's parent, so the page is deleted with it.
    m_page = new KivoWebKitPage(page, this);
    QWebView::setPage(m_page);
    connect(this, &QWebView::loadStarted, view, &KivoWebView::loadStarted);
    connect(this, &QWebView::loadFinished, view, &KivoWebView::loadFinished);
}

KivoWebKitView::~KivoWebKitView() = default;

QWidget *KivoWebKitView::widget()
{
    return this;
}

void KivoWebKitView::loadUrl(const QUrl &url)
{
    QWebView::load(url);
}

void KivoWebKitView::loadHtml(const QString &html, const QUrl &baseUrl)
{
    QWebView::setHtml(html, baseUrl);
}

QUrl KivoWebKitView::currentUrl() const
{
    return QWebView::url();
}

void KivoWebKitView::setScrollbarVisible(Qt::Orientation orientation, bool visible)
{
    m_page->mainFrame()->setScrollBarPolicy(orientation, visible ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void KivoWebKitView::setWebAttribute(int attribute, bool on)
{
    m_page->settings()->setAttribute(webKitAttribute(attribute), on);
}

bool KivoWebKitView::testWebAttribute(int attribute) const
{
    return m_page->settings()->testAttribute(webKitAttribute(attribute));
}

void KivoWebKitView::setNetworkAccessManager(QNetworkAccessManager *manager)
{
    m_page->setNetworkAccessManager(manager);
}
