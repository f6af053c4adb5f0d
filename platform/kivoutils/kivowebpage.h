#pragma once
// A web page that reports every navigation request and lets a bridge predicate take URLs
// (a taken URL is not loaded).

#ifdef RILO_HAVE_WEBKIT
#include <QWebPage>
#include <functional>

class KivoWebPage : public QWebPage
{
    Q_OBJECT
public:
    using JsBridgeFunc = std::function<bool(const QString &url)>;

    explicit KivoWebPage(QObject *parent = nullptr);
    ~KivoWebPage() override;

    void setJsBridgeFunc(const JsBridgeFunc &func);

signals:
    void navigationRequest(const QUrl &url);

protected:
    bool acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type) override;

private:
    JsBridgeFunc m_bridge;
};
#endif
