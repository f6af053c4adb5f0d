#pragma once
// A web view with a KivoWebPage: scroll bars can be hidden per orientation, and a bridge
// predicate sees every navigation URL. The browser engine (Qt WebKit) is loaded with the first
// view, from the library KivoWebEngine beside the widget library; without it the view stays empty.

#include "platform/kivoutils/kivowebpage.h"

#include <QUrl>
#include <QWidget>

class KivoWebEngineView;

class KivoWebView : public QWidget
{
    Q_OBJECT
public:
    explicit KivoWebView(QWidget *parent = nullptr);
    ~KivoWebView() override;

    void setScrollbarVisible(Qt::Orientation orientation, bool visible);
    void setJsBridgeFunc(const KivoWebPage::JsBridgeFunc &func);
    KivoWebPage *page() const;

    void load(const QUrl &url);
    void setHtml(const QString &html, const QUrl &baseUrl = QUrl());
    QUrl url() const;

    // False when the engine library could not be loaded.
    bool hasEngine() const;

signals:
    void loadStarted();
    void loadFinished(bool ok);

private:
    KivoWebPage *m_page = nullptr;
    KivoWebEngineView *m_engine = nullptr;
};
