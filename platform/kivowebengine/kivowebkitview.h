/*
 * One object is both the QWebView on screen and the engine interface, which is why widget()
 * answers the object itself.
 */
#pragma once
// The Qt WebKit view behind a KivoWebView (the engine's side of KivoWebEngineView).

#include "platform/kivoutils/kivowebengineview.h"

#include <QWebView>

class KivoWebKitPage;

class KivoWebKitView : public QWebView, public KivoWebEngineView
{
    Q_OBJECT
public:
    KivoWebKitView(KivoWebView *view, KivoWebPage *page);
    ~KivoWebKitView() override;

    QWidget *widget() override;
    void loadUrl(const QUrl &url) override;
    void loadHtml(const QString &html, const QUrl &baseUrl) override;
    QUrl currentUrl() const override;
    void setScrollbarVisible(Qt::Orientation orientation, bool visible) override;
    void setWebAttribute(int attribute, bool on) override;
    bool testWebAttribute(int attribute) const override;
    void setNetworkAccessManager(QNetworkAccessManager *manager) override;

private:
    // Made in the constructor as a child of this view, so Qt deletes it; the setters use it
    // without a null check.
    KivoWebKitPage *m_page = nullptr;
};
