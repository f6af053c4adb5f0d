#include "platform/kivoutils/kivowebview.h"

#ifdef RILO_HAVE_WEBKIT
#include <QWebFrame>

KivoWebView::KivoWebView(QWidget *parent)
    : QWebView(parent)
{
    setObjectName(QStringLiteral("web_view"));
    m_page = new KivoWebPage(this);
    QWebView::setPage(m_page);
}

KivoWebView::~KivoWebView() = default;

void KivoWebView::setScrollbarVisible(Qt::Orientation orientation, bool visible)
{
    m_page->mainFrame()->setScrollBarPolicy(orientation, visible ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void KivoWebView::setJsBridgeFunc(const KivoWebPage::JsBridgeFunc &func)
{
    m_page->setJsBridgeFunc(func);
}

KivoWebPage *KivoWebView::page() const
{
    return m_page;
}
#endif
