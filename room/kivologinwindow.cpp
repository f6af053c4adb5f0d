/*
 * Assembles the frameless join window from a resource configuration: a background label, a turning
 * card with the join form and the settings page, and a small tool bar on top. The outcome leaves
 * through loginFinished, with true from the login handler's success signal and false from the
 * "close" tool. The "setting" tool and the settings page's sigBack both run onFlipPage, which
 * hides the tool bar until the turn has finished. Since there is no title bar, an event filter on
 * the card moves the window by mouse.
 */
#include "room/kivologinwindow.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivoresource.h"
#include "platform/kivoutils/kivorotatingwidget.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbar.h"
#include "platform/kivoutils/kivotoolelementlist.h"
#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivowindowing.h"
#include "room/kivologincontentpage.h"
#include "room/kivologinsettingspage.h"
#include "services/roomlogin/kivoroomloginhandler.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "settings/kivosettingsmodel.h"

#include <QAction>
#include <QBitmap>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QTranslator>

namespace {

const char kModule[] = "login";
constexpr int kDefaultWidth = 370;
constexpr int kDefaultHeight = 410;
constexpr int kToolBarMaxHeight = 12;
constexpr int kToolBarMargin = 10;

// A resource that cannot be opened, or whose content is not a JSON object, gives an empty map, and
// the window then falls back to its built-in size and zero margins.
QVariantMap readConfiguration()
{
    QFile file(QStringLiteral(":/config/login"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QJsonDocument doc = KivoJsonReader::read(file.readAll());
    return doc.isObject() ? doc.object().toVariantMap() : QVariantMap();
}

int configuredSize(const QVariantMap &config, const QString &key, int fallback)
{
    // A missing key or a text that is not a number converts to 0, so it takes the fallback just as
    // 0 and negative values do. Without a "width" entry the result is 370.
    const int value = config.value(key).toInt();
    return value < 1 ? fallback : value;
}

} // namespace

KivoLoginWindow::KivoLoginWindow(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags | Qt::FramelessWindowHint)
{
    m_config = readConfiguration();

    // Once the owner closes the window it deletes itself, so a plain pointer to it must not be
    // used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    kivoSetWindowIconPng(this, QStringLiteral(":/icon/desktop.png"));
    const KivoSettingsModel *settings = kivoSettingsModel();
    setWindowTitle(KivoResource().title(settings && settings->isLanguageChinese()));

    m_background = new QLabel(this);
    m_background->setObjectName(QStringLiteral("login_background"));
    m_turner = new KivoRotatingWidget(this);
    // The card fills the whole window and receives the mouse in its place, so dragging has to be
    // watched there.
    m_turner->installEventFilter(this);

    m_contentPage = new KivoLoginContentPage(m_turner);
    m_contentPage->setLogo(m_config.value(QStringLiteral("logo_pixmap")).toString());
    QMargins margins;
    // Unlike the sizes, a margin is taken whenever its key is present, so a configured 0 counts. A
    // missing key keeps the default QMargins value, which is 0.
    const auto margin = [this](const char *key, int current) {
        const QString name = QString::fromLatin1(key);
        return m_config.contains(name) ? m_config.value(name).toInt() : current;
    };
    margins.setLeft(margin("loginpannel_leftmargin", margins.left()));
    margins.setTop(margin("loginpannel_topmargin", margins.top()));
    margins.setRight(margin("loginpannel_rightmargin", margins.right()));
    margins.setBottom(margin("loginpannel_bottommargin", margins.bottom()));
    m_contentPage->setContentsMargins(margins);

    m_settingsPage = new KivoLoginSettingsPage(m_turner);
    // The order of adding sets the indexes onFlipPage cycles through: 0 is the join form, 1 the
    // settings page.
    m_turner->addWidget(m_contentPage);
    m_turner->addWidget(m_settingsPage);
    m_turner->setCurrentWidget(m_contentPage);

    m_toolBar = new KivoToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("login_tool_bar"));
    m_toolBar->setDeleteOnClose(true);
    m_toolBar->setAttribute(Qt::WA_Hover);
    m_toolBar->setMaximumHeight(kToolBarMaxHeight);
    auto *elements = new KivoToolElementList(QStringLiteral("login_tool"), m_toolBar, [](const QString &) {
        return QSharedPointer<QAction>(new QAction());
    });
    m_toolBar->setToolElements(elements);
    m_toolBar->adjustSize();

    const QSize size(configuredSize(m_config, QStringLiteral("width"), kDefaultWidth),
                     configuredSize(m_config, QStringLiteral("height"), kDefaultHeight));
    // The window and both faces of the card get the same fixed size, so a turn does not change the
    // layout and the user cannot resize the window.
    for (QWidget *widget : {static_cast<QWidget *>(this), static_cast<QWidget *>(m_turner),
                            static_cast<QWidget *>(m_contentPage), static_cast<QWidget *>(m_settingsPage)}) {
        widget->setFixedSize(size);
    }
    KivoThemer *themer = KivoThemer::instance();
    const QString background = m_config.value(QStringLiteral("background_pixmap")).toString();
    if (!background.isEmpty() && themer->queryIconInfo(background).exists) {
        m_background->setPixmap(themer->truncateIcon(background, QIcon::Normal, size));
        m_background->setScaledContents(true);
    }
    const QString maskName = m_config.value(QStringLiteral("mask_pixmap")).toString();
    if (!maskName.isEmpty() && themer->queryIconInfo(maskName).exists) {
        QPixmap mask = themer->truncateIcon(maskName, QIcon::Normal, size);
        // The window mask is measured in logical pixels. If the picture comes with 740 x 820
        // pixels for a 370 x 410 window, ratio 1.0 and the scaling bring it back to 370 x 410;
        // otherwise the shape would not match the window.
        mask.setDevicePixelRatio(1.0);
        setMask(mask.scaled(size).mask());
    }
    m_background->resize(size);
    // Keeps the background beneath the card and the tool bar, which are its siblings.
    m_background->lower();

    connect(elements, &KivoToolElementList::triggered, this, &KivoLoginWindow::onToolTriggered);
    // Brings back the tool bar that onFlipPage hid for the turn.
    connect(m_turner, &KivoRotatingWidget::finished, m_toolBar, &QWidget::show);
    connect(m_settingsPage, &KivoLoginSettingsPage::sigBack, this, &KivoLoginWindow::onFlipPage);
    // The handler is looked up only here, so the room's login handler has to exist before this
    // window is created. Otherwise no success signal arrives and loginFinished(true) is not sent
    // on its behalf.
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    if (KivoRoomLoginHandler *handler = room ? room->loginHandler() : nullptr)
        connect(handler, &KivoRoomLoginHandler::loginSucceed, this, &KivoLoginWindow::onRoomLoginSucceed);
    else
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] no room service, entering cannot finish the window");
}

KivoLoginWindow::~KivoLoginWindow() = default;

void KivoLoginWindow::onToolTriggered(const QString &name, bool checked)
{
    Q_UNUSED(checked)
    if (name == QLatin1String("close"))
        emit loginFinished(false);
    else if (name == QLatin1String("setting"))
        onFlipPage();
}

void KivoLoginWindow::onFlipPage()
{
    m_toolBar->hide();
    // With two pages the index goes from 0 to 1 and from 1 back to 0, so the same slot serves both
    // directions.
    m_turner->rotate((m_turner->currentIndex() + 1) % m_turner->count());
}

void KivoLoginWindow::onRoomLoginSucceed()
{
    emit loginFinished(true);
}

// Replacing a translator drops the old connection first, or one request would run the slot twice.
// Passing null ends language switching.
void KivoLoginWindow::setTranslator(QTranslator *translator)
{
    if (m_translator)
        disconnect(m_contentPage, &KivoLoginContentPage::langSwitchRequested, this, nullptr);
    m_translator = translator;
    if (translator) {
        connect(m_contentPage, &KivoLoginContentPage::langSwitchRequested, this,
                &KivoLoginWindow::onLanguageSwitchRequested);
    }
}

void KivoLoginWindow::onLanguageSwitchRequested(const QString &lang)
{
    // The "lang" property on the translator records the language in use, so choosing the same one
    // again costs no reload.
    if (!m_translator || m_translator->property("lang").toString() == lang)
        return;
    m_translator->setProperty("lang", lang);
    const QString file = QStringLiteral(":locale/kivoclass_%1").arg(lang);
    // Loading empties the translator first: a language without a file keeps the current texts.
    if (QFile::exists(QStringLiteral(":/locale/kivoclass_%1.qm").arg(lang))) {
        if (m_translator->load(file))
            initUiTexts();
        else
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] cannot load %s", qUtf8Printable(file));
    } else {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] no translation %s", qUtf8Printable(file));
    }
    // Has to follow the load, because the pages copy the current texts into their widgets. After a
    // missing file they simply set the previous texts again.
    m_contentPage->retranslateUi();
    m_settingsPage->retranslateUi();
}

void KivoLoginWindow::setRoomId(const QString &roomId, bool autoJoin)
{
    // Goes straight to the join form without a turn, in case the settings page is facing the user.
    m_turner->setCurrentWidget(m_contentPage);
    m_contentPage->setRoomId(roomId, autoJoin);
}

void KivoLoginWindow::bringToFront()
{
    kivoBringToFront(this);
}

bool KivoLoginWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_turner) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton) {
                // The grab point is kept relative to the window's corner. With the window at (100,
                // 80), a press at (250, 130) stores (150, 50), and moving the mouse to (300, 200)
                // puts the window at (150, 150).
                const QPoint offset = mouse->globalPos() - frameGeometry().topLeft();
                m_dragOffsetX = offset.x();
                m_dragOffsetY = offset.y();
                setCursor(Qt::SizeAllCursor);
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            m_dragOffsetX = -1;
            m_dragOffsetY = -1;
            setCursor(Qt::ArrowCursor);
            break;
        case QEvent::MouseMove:
            // An offset of -1 means no drag is running, so moves without a left press before them
            // are ignored.
            if (m_dragOffsetX >= 0 && m_dragOffsetY >= 0) {
                auto *mouse = static_cast<QMouseEvent *>(event);
                move(mouse->globalPos() - QPoint(m_dragOffsetX, m_dragOffsetY));
            }
            break;
        default:
            break;
        }
    }
    // The event is only observed: the base class returns false, so the card still handles it.
    return QWidget::eventFilter(watched, event);
}

void KivoLoginWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_background->resize(size());
    // Pins the tool bar to the top right corner: 370 wide with a 40 wide bar gives x = 370 - 40 -
    // 10 = 320.
    m_toolBar->move(width() - m_toolBar->width() - kToolBarMargin, kToolBarMargin);
}
