/*
 * Lays out the payment pop-up once and afterwards only switches between the three pages stacked in
 * its centre. The caller drives the sequence: show the loading page and start the spinner, then
 * stop it and either hand over the image or show the error page. The spinner methods do not change
 * the page and a page change does not touch the spinner, so both calls are needed. The retry
 * button only emits refresh; the window keeps its page until told otherwise.
 */
#include "personalcenter/kivopayqrcodewindow.h"

#include "app/kivoiconnames.h"
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivospinner.h"
#include "platform/kivoutils/kivotoolbutton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Passing the owner to the constructor installs the layout on it, so a widget may go through here
// only once; Qt does not accept a second layout.
QHBoxLayout *hbox(QWidget *owner, int left, int top, int right, int bottom)
{
    auto *layout = new QHBoxLayout(owner);
    layout->setContentsMargins(left, top, right, bottom);
    layout->setSpacing(0);
    return layout;
}

} // namespace

KivoPayQRCodeWindow::KivoPayQRCodeWindow(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(600, 600);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Closing deletes the object, so a pointer kept elsewhere must be guarded or cleared when the
    // window is destroyed.
    setAttribute(Qt::WA_DeleteOnClose);
    // The margins leave exactly the panel's size: 600 - 2 * 160 = 280 wide and 600 - 2 * 150 = 300
    // high.
    hbox(this, 160, 150, 160, 150);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("qr_window_container"));
    panel->setFixedSize(280, 300);
    // The pop-up lies over the plan page (dimmed by its mask): the panel hides what is below it.
    panel->setAttribute(Qt::WA_StyledBackground, true);
    panel->setStyleSheet(QStringLiteral("#qr_window_container { background: #ffffff; border-radius: 6px; }"));
    layout()->addWidget(panel);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);

    // Title bar: the title, and the close button on the right.
    auto *titleBar = new QWidget(panel);
    titleBar->setFixedHeight(50);
    QHBoxLayout *titleLayout = hbox(titleBar, 0, 0, 0, 0);
    auto *titleLeft = new QWidget(titleBar);
    titleLeft->setObjectName(QStringLiteral("title_bar_left"));
    titleLeft->setFixedWidth(234);
    auto *title = new QLabel(kText_pay_qrcode_type, titleLeft);
    title->setObjectName(QStringLiteral("qr_win_title_label"));
    title->setFixedSize(188, 24);
    title->setAlignment(Qt::AlignCenter);
    // The 46 pixels on the left mirror the close button's column on the right (46 + 188 + 46 =
    // 280), which centres the title on the whole panel.
    hbox(titleLeft, 46, 26, 0, 0)->addWidget(title);
    auto *titleRight = new QWidget(titleBar);
    titleRight->setFixedWidth(46);
    auto *close = new KivoToolButton(kKivoIconHomePopupWindowClose, titleRight);
    close->setObjectName(QStringLiteral("close_button"));
    close->setFixedSize(18, 18);
    hbox(titleRight, 14, 14, 14, 8)->addWidget(close);
    connect(close, &KivoToolButton::clicked, this, &QWidget::close);
    titleLayout->addWidget(titleLeft);
    titleLayout->addWidget(titleRight);

    // Centre page: the code, the error page and the loading page.
    auto *centerRow = new QWidget(panel);
    centerRow->setFixedHeight(140);
    QHBoxLayout *centerLayout = hbox(centerRow, 0, 0, 0, 0);
    m_centerPage = new QWidget(centerRow);
    m_centerPage->setObjectName(QStringLiteral("qrcode_window_centerpage"));
    m_centerPage->setFixedSize(140, 140);
    centerLayout->addStretch();
    centerLayout->addWidget(m_centerPage);
    centerLayout->addStretch();
    m_pages = new QStackedLayout(m_centerPage);
    m_pages->setContentsMargins(0, 0, 0, 0);
    m_pages->setSpacing(0);

    m_codePage = new QWidget(m_centerPage);
    m_codePage->setObjectName(QStringLiteral("qrcode_page"));
    // Margins and content add up to the 140-pixel page: 10 + 120 + 10 here, and on the error page
    // 45 + 50 + 45 across and 63 + 14 + 63 down.
    QHBoxLayout *codeLayout = hbox(m_codePage, 10, 10, 10, 10);
    auto *image = new QLabel(m_codePage);
    image->setObjectName(QStringLiteral("qrcode_page_image"));
    image->setFixedSize(120, 120);
    codeLayout->addStretch();
    codeLayout->addWidget(image);
    codeLayout->addStretch();

    m_errorPage = new QWidget(m_centerPage);
    m_errorPage->setObjectName(QStringLiteral("qrcode_error_page"));
    auto *retry = new KivoToolButton(kKivoIconDurationRefresh, m_errorPage);
    retry->setObjectName(QStringLiteral("error_page_btn_retry"));
    retry->setFixedSize(50, 14);
    retry->setText(kText_common_refresh);
    retry->setIconAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    retry->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    retry->setIconTextSpacing(2);
    hbox(m_errorPage, 45, 63, 45, 63)->addWidget(retry);
    connect(retry, &KivoToolButton::clicked, this, &KivoPayQRCodeWindow::refresh);

    m_loadingPage = new QWidget(m_centerPage);
    m_loadingPage->setObjectName(QStringLiteral("loading_page"));
    auto *loading = new QLabel(m_loadingPage);
    loading->setObjectName(QStringLiteral("loading_label"));
    loading->setFixedSize(40, 14);
    loading->setAlignment(Qt::AlignCenter);
    hbox(m_loadingPage, 50, 63, 50, 63)->addWidget(loading);
    m_spinner = new KivoSpinner(m_loadingPage, true, false);

    // The order of insertion fixes the indexes that setCurrentPage takes and the 0 that
    // setQRCodeImage uses; moving a line here changes what callers see.
    m_pages->addWidget(m_codePage);
    m_pages->addWidget(m_errorPage);
    m_pages->addWidget(m_loadingPage);
    m_pages->setCurrentIndex(0);

    auto *hint = new QLabel(kText_pay_a_quarter_vaild, panel);
    hint->setObjectName(QStringLiteral("qr_window_finish_pay_hint"));
    hint->setFixedHeight(15);
    hint->setAlignment(Qt::AlignCenter);

    panelLayout->addWidget(titleBar);
    panelLayout->addSpacing(26);
    panelLayout->addWidget(centerRow);
    panelLayout->addSpacing(10);
    panelLayout->addWidget(hint);
    // The parts above use 50 + 26 + 140 + 10 + 15 = 241 of the 300 pixels; the stretch takes the
    // other 59 at the bottom.
    panelLayout->addStretch();
}

void KivoPayQRCodeWindow::startLoading()
{
    m_spinner->start();
    m_spinner->raise();
}

void KivoPayQRCodeWindow::stopLoading()
{
    m_spinner->stop();
}

// The stacked layout ignores an index outside 0 to 2 and keeps the current page.
void KivoPayQRCodeWindow::setCurrentPage(int index)
{
    m_pages->setCurrentIndex(index);
}

int KivoPayQRCodeWindow::currentPage() const
{
    return m_pages->currentIndex();
}

void KivoPayQRCodeWindow::setQRCodeImage(const QImage &image)
{
    // Returning before the page switch keeps the loading or error page in view rather than an
    // empty code page.
    if (image.isNull())
        return;
    m_pages->setCurrentIndex(0);
    // The label does not scale its pixmap, so an image larger than 120 by 120 is cut off at the
    // edges.
    if (auto *label = findChild<QLabel *>(QStringLiteral("qrcode_page_image")))
        label->setPixmap(QPixmap::fromImage(image));
}
