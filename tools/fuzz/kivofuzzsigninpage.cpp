/*
 * Checks the sign-in page's reading of navigations and polling replies against a second, simpler
 * reading made here with Qt's own address parser. One page object serves all inputs, and the first
 * byte of each input sends the rest either line by line to the navigation check or whole to the
 * scan check. A disagreement is reported through KivoFuzzRule::broken.
 */
#include "tools/fuzz/kivofuzzsigninpage.h"

#include "services/kivowechatsigninpage.h"
#include "tools/fuzz/kivofuzzrule.h"

#include <QUrlQuery>

namespace {

const QString kConnect = QStringLiteral("data:text/html,QR");
const QString kAuthorization =
    kConnect + QStringLiteral("?appid=rilo&redirect_uri=https%3A%2F%2Frilo.invalid%2Fcb&state=S1#wechat_redirect");

// Whether the address is the redirect the loaded page names, with its state.
bool isRedirect(const QUrl &url)
{
    const QUrlQuery query(url);
    const QString path = url.path().isEmpty() ? QStringLiteral("/") : url.path();
    // A port of -1 means none is written, so an address with ":443" does not count as the
    // redirect.
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
           && url.host().compare(QLatin1String("rilo.invalid"), Qt::CaseInsensitive) == 0 && url.port() == -1
           && path == QLatin1String("/cb") && query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) == QLatin1String("S1");
}

void navigate(const KivoWeChatSignInPage &page, const QString &text)
{
    const QUrl url(text);
    QString code;
    const bool reported = page.navigation(url, &code) == KivoWeChatSignInPage::Navigation::Code;
    const QUrlQuery query(url);
    const bool coded = url.hasQuery() && query.hasQueryItem(QStringLiteral("code"));
    const bool expected = coded && isRedirect(url) && !url.toString().startsWith(kConnect);
    if (reported && !expected)
        KivoFuzzRule::broken("sign-in code taken from another address", text);
    if (expected && !reported)
        KivoFuzzRule::broken("sign-in code of the redirect not reported", text);
    if (reported && code != query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded))
        KivoFuzzRule::broken("sign-in code reported otherwise than the address holds", text);
}

void poll(const QByteArray &body)
{
    const QString text = QString::fromUtf8(body);
    int code = -1;
    // Checked one way only: a text that does start with the marker may still be refused.
    if (KivoWeChatSignInPage::scanState(text, &code) && !text.startsWith(QLatin1String("window.wx_errcode")))
        KivoFuzzRule::broken("scan state taken from a text that does not say it", text.left(300));
}

} // namespace

int KivoFuzzSignInPage::read(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // Built on first use and constant, so no input can change it for the next.
    static const KivoWeChatSignInPage page{QUrl(kAuthorization)};
    const QByteArray rest = KivoFuzzRule::bytes(data + 1, size - 1);
    // For example '0' (48) selects addresses and '1' (49) a polling reply.
    if (data[0] % 2 == 0) {
        const QList<QByteArray> lines = rest.split('\n');
        for (int n = 0; n < lines.size() && n < 64; ++n)
            navigate(page, QString::fromUtf8(lines.at(n)));
    } else {
        poll(rest);
    }
    return 0;
}
