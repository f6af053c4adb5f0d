#pragma once
// The page of a KivoWebView: it reports every navigation request and lets a bridge predicate take
// URLs (a taken URL is not loaded); it carries the engine settings and the network access
// manager the page's requests go through.

#include <QObject>
#include <functional>

class KivoWebEngineView;
class QNetworkAccessManager;

class KivoWebPage : public QObject
{
    Q_OBJECT
public:
    using JsBridgeFunc = std::function<bool(const QString &url)>;

    // Engine settings, as Qt WebKit's QWebSettings attributes of the same names.
    enum WebAttribute {
        AutoLoadImages,
        JavascriptEnabled,
        WebGLEnabled,
        Accelerated2dCanvasEnabled,
        AcceleratedCompositingEnabled,
        LocalStorageEnabled,
        PluginsEnabled
    };
    Q_ENUM(WebAttribute)

    explicit KivoWebPage(QObject *parent = nullptr);
    ~KivoWebPage() override;

    void setJsBridgeFunc(const JsBridgeFunc &func);

    void setAttribute(WebAttribute attribute, bool on);
    bool testAttribute(WebAttribute attribute) const;

    // The manager every request of the page goes through (the page does not take ownership).
    void setNetworkAccessManager(QNetworkAccessManager *manager);
    QNetworkAccessManager *networkAccessManager() const;

    // Called by the engine for every navigation request: reports it, then answers whether the
    // engine may load it (false when the bridge takes the URL).
    bool acceptNavigation(const QUrl &url);

    // The engine's view; set by KivoWebView. Without one the page only keeps its settings.
    void setEngineView(KivoWebEngineView *engine);

signals:
    void navigationRequest(const QUrl &url);

private:
    JsBridgeFunc m_bridge;
    KivoWebEngineView *m_engine = nullptr;
    QNetworkAccessManager *m_manager = nullptr;
};
