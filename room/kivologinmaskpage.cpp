/*
 * Builds one centred page with an icon above a rich-text tip, and refills both on request. setIcon
 * switches the icon label between a spinner and a themed picture, while setTip rebuilds the tip's
 * HTML from a text and one link. A click on that link leaves the page as sigTextLinkActive,
 * carrying the href that setTip was given.
 */
#include "room/kivologinmaskpage.h"

#include "platform/kivoutils/kivospinner.h"
#include "platform/kivoutils/kivothemer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

KivoLoginMaskPage::KivoLoginMaskPage(QWidget *parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_tip(new QLabel(this))
{
    m_icon->setObjectName(QStringLiteral("icon"));
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->hide();
    m_tip->setObjectName(QStringLiteral("tip"));
    m_tip->setAlignment(Qt::AlignCenter);
    m_tip->setTextFormat(Qt::RichText);
    m_tip->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                   | Qt::LinksAccessibleByKeyboard);
    // The page decides what a link does (retry or the browser), never the label.
    m_tip->setOpenExternalLinks(false);
    connect(m_tip, &QLabel::linkActivated, this, &KivoLoginMaskPage::sigTextLinkActive);

    auto *iconRow = new QHBoxLayout;
    iconRow->setSpacing(6);
    iconRow->setContentsMargins(0, 0, 0, 0);
    iconRow->addStretch();
    iconRow->addWidget(m_icon);
    iconRow->addStretch();

    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch();
    column->addLayout(iconRow);
    column->addWidget(m_tip);
    column->addStretch();

    auto *outer = new QHBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch();
    outer->addLayout(column);
    outer->addStretch();
}

void KivoLoginMaskPage::setIcon(const QString &name)
{
    KivoThemer *themer = KivoThemer::instance();
    if (name == QLatin1String("progress")) {
        m_icon->setMinimumSize(50, 50);
        m_icon->show();
        // The spinner is made on the first "progress" and kept, so later calls only show and
        // restart it. Its colour is read from the theme at that moment alone.
        if (!m_spinner) {
            m_spinner = new KivoSpinner(m_icon, true, true);
            m_spinner->setLineWidth(2);
            m_spinner->setLineLength(6);
            m_spinner->setInnerRadius(6);
            m_spinner->setRoundness(50);
            m_spinner->setNumberOfLines(8);
            m_spinner->setMinimumTrailOpacity(10);
            m_spinner->setTrailFadePercentage(30);
            m_spinner->setColor(themer->themeColor(QStringLiteral("$clr_dominant")));
        }
        m_spinner->show();
        m_spinner->start();
        return;
    }
    // The spinner is a child of the icon label, so it has to be hidden or it would stay drawn over
    // the picture.
    if (m_spinner) {
        m_spinner->stop();
        m_spinner->hide();
    }
    const KivoIconInfo info = themer->queryIconInfo(name);
    m_icon->setVisible(info.isValid());
    if (info.isValid()) {
        m_icon->setFixedSize(info.size);
        m_icon->setPixmap(themer->truncateIcon(name, QIcon::Normal, info.size));
    }
}

void KivoLoginMaskPage::setTip(const QString &text, const QString &link, const QString &linkText)
{
    QString shown = text;
    // With "Network lost. Retry" and the link text "Retry" the cut falls at index 14 and leaves
    // "Network lost. ", so the word appears once, as the link.
    if (!linkText.isEmpty() && shown.endsWith(linkText))
        shown.truncate(shown.lastIndexOf(linkText));
    KivoThemer *themer = KivoThemer::instance();
    // One arg() call with five strings fills the markers in a single pass, so a "%1" inside the
    // text or the link is not taken for a marker.
    m_tip->setText(QStringLiteral("<html><head/><body><p><span style = \"color:%1;\">%3</span>"
                                  "<a href = \"%4\"><span style = \"text-decoration: underline; color:%2;\">%5</span></a>"
                                  "</p></body></html>")
                       .arg(themer->themeItem(QStringLiteral("$clr_text1")).toString(),
                            themer->themeItem(QStringLiteral("$clr_dominant")).toString(), shown, link, linkText));
}
