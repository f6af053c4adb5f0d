#pragma once
// The Qt WebKit page behind a KivoWebPage: every navigation request goes to the KivoWebPage,
// which reports it and decides whether it loads.

#include <QPointer>
#include <QWebPage>

class KivoWebPage;

class KivoWebKitPage : public QWebPage
{
    Q_OBJECT
public:
    KivoWebKitPage(KivoWebPage *page, QObject *parent);
    ~KivoWebKitPage() override;

protected:
    bool acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type) override;

private:
    QPointer<KivoWebPage> m_page;
};
