/*
 * Splits an authorisation address into the parts a sign-in needs and judges later navigations
 * against them. The constructor stores the page address, the image address, the redirect and its
 * state; navigation() gives out a code only when redirect and state both match. scanState() and
 * readQrImage() use none of this and turn raw replies into a number or a bounded picture.
 */
#include "services/kivowechatsigninpage.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QStringList>
#include <QUrlQuery>

namespace {

// An address written without a path and one with "/" name the same place, so both compare as "/".
QString pathOf(const QUrl &url)
{
    const QString path = url.path();
    return path.isEmpty() ? QStringLiteral("/") : path;
}

} // namespace

KivoWeChatSignInPage::KivoWeChatSignInPage(const QUrl &authorization)
{
    const QUrlQuery query(authorization);
    m_qrConnectAddress = authorization.toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
    QUrl image = authorization.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
    image.setPath(QStringLiteral("/connect/qrcode/"));
    m_qrImageAddress = image.toString();
    m_redirect = QUrl(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    m_state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
}

KivoWeChatSignInPage::Navigation KivoWeChatSignInPage::navigation(const QUrl &url, QString *code) const
{
    // A default-constructed page has an empty address, which every text starts with, hence the
    // first check. The prefix match lets a query follow.
    if (!m_qrConnectAddress.isEmpty() && url.toString().startsWith(m_qrConnectAddress))
        return Navigation::QrPage;
    if (!url.hasQuery())
        return Navigation::Other;
    const QUrlQuery query(url);
    if (!query.hasQueryItem(QStringLiteral("code")))
        return Navigation::Other;
    // port() is -1 when none is written, so both addresses must write the port alike. An empty
    // stored state matches nothing.
    const bool redirect = m_redirect.isValid() && !m_state.isEmpty()
                          && url.scheme().compare(m_redirect.scheme(), Qt::CaseInsensitive) == 0
                          && url.host().compare(m_redirect.host(), Qt::CaseInsensitive) == 0
                          && url.port() == m_redirect.port() && pathOf(url) == pathOf(m_redirect)
                          && query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) == m_state;
    if (!redirect)
        return Navigation::Ignored;
    if (code)
        *code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    return Navigation::Code;
}

bool KivoWeChatSignInPage::scanState(const QString &text, int *code)
{
    if (!text.startsWith(QLatin1String("window.wx_errcode")))
        return false;
    // "window.wx_errcode=404;x=1" gives 404 from its first part; a value that is not a number
    // gives 0.
    for (const QString &part : text.split(QLatin1Char(';'))) {
        const QStringList pieces = part.split(QLatin1Char('='));
        if (pieces.size() == 2 && pieces.at(0) == QLatin1String("window.wx_errcode")) {
            if (code)
                *code = pieces.at(1).toInt();
            return true;
        }
    }
    return false;
}

QImage KivoWeChatSignInPage::readQrImage(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > kQrImageBytes)
        return QImage();
    QBuffer buffer;
    // QBuffer ignores setData() once it is open, so the bytes go in first.
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    QImageReader reader(&buffer);
    // The size its header tells, before anything is decoded: a format that tells none is not
    // read.
    const QSize told = reader.size();
    if (!told.isValid() || told.width() > kQrImageSide || told.height() > kQrImageSide)
        return QImage();
    const QImage image = reader.read();
    // The header's size is only a claim, so the decoded picture is measured again: 2048 a side
    // passes, 2049 does not.
    if (image.isNull() || image.width() > kQrImageSide || image.height() > kQrImageSide)
        return QImage();
    return image;
}
