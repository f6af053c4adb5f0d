#pragma once
// The browser engine behind a KivoWebView. It lives in a library of its own (KivoWebEngine, built
// on Qt WebKit) that the widget library loads when the first view is created, so that programs
// start without the engine and its many libraries.

#include <QUrl>
#include <Qt>

class KivoWebPage;
class KivoWebView;
class QNetworkAccessManager;
class QString;
class QWidget;

class KivoWebEngineView
{
public:
    virtual ~KivoWebEngineView() = default;

    // The engine's widget, a child of the view.
    virtual QWidget *widget() = 0;
    virtual void loadUrl(const QUrl &url) = 0;
    virtual void loadHtml(const QString &html, const QUrl &baseUrl) = 0;
    virtual QUrl currentUrl() const = 0;
    virtual void setScrollbarVisible(Qt::Orientation orientation, bool visible) = 0;
    // attribute: a KivoWebPage::WebAttribute.
    virtual void setWebAttribute(int attribute, bool on) = 0;
    virtual bool testWebAttribute(int attribute) const = 0;
    virtual void setNetworkAccessManager(QNetworkAccessManager *manager) = 0;
};

// The entry the engine library exports: creates the engine's view inside `view`, whose page is
// `page`; the engine forwards navigation requests to KivoWebPage::acceptNavigation and its load
// signals to the view's.
extern "C" {
typedef KivoWebEngineView *(*KivoWebEngineCreateView)(KivoWebView *view, KivoWebPage *page);
}
#define KIVO_WEB_ENGINE_CREATE_VIEW "kivo_web_engine_create_view"
