#include "tools/fuzz/kivofuzzsigninpage.h"

#include "platform/kivoutils/kivowebpage.h"
#include "platform/kivoutils/kivowebview.h"
#include "signin/kivowechatauthorizationwindow.h"
#include "tools/fuzz/kivofuzzrule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStackedLayout>
#include <QUrlQuery>

namespace {

// The page itself is a small one of its own (a page that fails to load leaves WebKit's buffer
// of its failed-load path behind, which the leak checker would report with a later input).
const QString kConnect = QStringLiteral("data:text/html,QR");
const QString kAuthorization =
    kConnect + QStringLiteral("?appid=rilo&redirect_uri=https%3A%2F%2Frilo.invalid%2Fcb&state=S1#wechat_redirect");

struct Page
{
    KivoWeChatAuthorizationWindow *window = nullptr;
    KivoWebPage *page = nullptr;
    QStringList codes;
};

Page *page()
{
    static Page *p = [] {
        auto *made = new Page;
        made->window = new KivoWeChatAuthorizationWindow(nullptr, KivoWindow::Flags(2));
        made->window->setAttribute(Qt::WA_DeleteOnClose, false);
        if (!made->window->load(kAuthorization))
            KivoFuzzRule::broken("the sign-in page cannot load", kAuthorization);
        auto *view = made->window->findChild<KivoWebView *>();
        made->page = view ? view->page() : nullptr;
        if (!made->page)
            KivoFuzzRule::broken("the sign-in page has no web page", QString());
        QObject::connect(made->window, &KivoWeChatAuthorizationWindow::authorizeFinish,
                         [made](const QString &code) { made->codes << code; });
        return made;
    }();
    return p;
}

int scanState(QWidget *window)
{
    auto *area = window->findChild<QWidget *>(QStringLiteral("container_qr_code_tip"));
    auto *stack = area ? qobject_cast<QStackedLayout *>(area->layout()) : nullptr;
    return stack ? stack->currentIndex() : -1;
}

// Whether the address is the redirect the loaded page names, with its state.
bool isRedirect(const QUrl &url)
{
    const QUrlQuery query(url);
    const QString path = url.path().isEmpty() ? QStringLiteral("/") : url.path();
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
           && url.host().compare(QLatin1String("rilo.invalid"), Qt::CaseInsensitive) == 0 && url.port() == -1
           && path == QLatin1String("/cb") && query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) == QLatin1String("S1");
}

void navigate(Page *p, const QString &text)
{
    const QUrl url(text);
    p->codes.clear();
    p->page->acceptNavigation(url);
    const QUrlQuery query(url);
    const bool coded = url.hasQuery() && query.hasQueryItem(QStringLiteral("code"));
    const bool expected = coded && isRedirect(url) && !url.toString().startsWith(kConnect);
    if (p->codes.size() > 1)
        KivoFuzzRule::broken("sign-in code reported more than once", text);
    if (!p->codes.isEmpty() && !expected)
        KivoFuzzRule::broken("sign-in code taken from another address", text);
    if (expected && p->codes.isEmpty())
        KivoFuzzRule::broken("sign-in code of the redirect not reported", text);
    if (!p->codes.isEmpty() && p->codes.first() != query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded))
        KivoFuzzRule::broken("sign-in code reported otherwise than the address holds", text);
}

void poll(Page *p, const QByteArray &body)
{
    // Back at the QR page: the scan tip.
    p->page->acceptNavigation(QUrl(kAuthorization));
    if (scanState(p->window) != 0)
        KivoFuzzRule::broken("the QR page does not show the scan tip", QString());
    QNetworkAccessManager *manager = p->page->networkAccessManager();
    QNetworkReply *reply = manager->get(QNetworkRequest(QUrl(QStringLiteral("data:text/plain;base64,")
                                                              + QString::fromLatin1(body.toBase64()))));
    QElapsedTimer waited;
    waited.start();
    while (!reply->isFinished() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    if (reply->readAll() != body)
        KivoFuzzRule::broken("the page did not receive its polling reply whole", QString::fromUtf8(body.left(300)));
    reply->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (scanState(p->window) != 0 && !QString::fromUtf8(body).startsWith(QLatin1String("window.wx_errcode")))
        KivoFuzzRule::broken("scan state taken from a text that does not say it", QString::fromUtf8(body.left(300)));
}

} // namespace

int KivoFuzzSignInPage::read(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    Page *p = page();
    const QByteArray rest = KivoFuzzRule::bytes(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        const QList<QByteArray> lines = rest.split('\n');
        for (int n = 0; n < lines.size() && n < 64; ++n)
            navigate(p, QString::fromUtf8(lines.at(n)));
    } else {
        poll(p, rest);
    }
    return 0;
}
