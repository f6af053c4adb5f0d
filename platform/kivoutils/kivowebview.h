#pragma once
// A web view with a KivoWebPage: scroll bars can be hidden per orientation, and a bridge
// predicate sees every navigation URL.

#ifdef RILO_HAVE_WEBKIT
#include "platform/kivoutils/kivowebpage.h"

#include <QWebView>

class KivoWebView : public QWebView
{
    Q_OBJECT
public:
    explicit KivoWebView(QWidget *parent = nullptr);
    ~KivoWebView() override;

    void setScrollbarVisible(Qt::Orientation orientation, bool visible);
    void setJsBridgeFunc(const KivoWebPage::JsBridgeFunc &func);
    KivoWebPage *page() const;

private:
    KivoWebPage *m_page = nullptr;
};
#endif
