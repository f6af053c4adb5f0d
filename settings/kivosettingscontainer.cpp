/*
 * Shows one settings page at a time beside a narrow list of page names and paints its own
 * selection marker and update dot. A new page goes into the stack, the page list and the name list
 * in one step, so the number a click yields needs no translation. Control runs one way: the list
 * moves the stack, and the stack's change signal tells listeners which page was left and which was
 * entered, then activates the new one. Hiding a page hides its row but removes nothing, so numbers
 * stay valid while the painting code has to subtract hidden rows.
 */
#include "settings/kivosettingscontainer.h"

#include "app/kivosettingskeys.h"
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/oscompat/kivolog.h"
#include "settings/kivoaccessibilitypage.h"
#include "settings/kivosettingsaboutpage.h"
#include "settings/kivosettingsaudiopage.h"
#include "settings/kivosettingscamerapage.h"
#include "settings/kivosettingsfeedbackpage.h"
#include "settings/kivosettingsnetworkqualitypage.h"
#include "settings/kivosettingspage.h"
#include "settings/kivosettingsrecordpage.h"
#include "settings/kivosettingssecuritypage.h"
#include "settings/kivosettingsstatisticspage.h"
#include "settings/kivosettingsvideoqualitypage.h"
#include "settings/kivosettingswatermarkpage.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const char kModule[] = "Settings";
const char kMultiScreenParam[] = "kPageParamMultiScreenSupport";
constexpr int kListWidth = 110;
constexpr int kRowHeight = 20;
constexpr int kRowPitch = 40; // row height + item spacing
// The narrowest pitch a column too short for all its rows uses before it scrolls.
constexpr int kMinRowPitch = 30;
constexpr int kUpgradeNetworkError = -102;

} // namespace

KivoSettingsContainer::KivoSettingsContainer(QWidget *parent)
    : QFrame(parent)
{
    m_pageList = new QListWidget(this);
    m_pageList->setFixedWidth(kListWidth);
    m_pageList->setAutoScroll(false);
    m_pageList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pageList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pageList->setAttribute(Qt::WA_MacShowFocusRect, false);
    // paintOverlay reads this spacing back as the gap above a row: (40 - 20) / 2 = 10. fitRowPitch
    // changes it together with the grid size, and the two must stay in step or the marker leaves
    // its row.
    m_pageList->setSpacing(10);
    // Every row takes one pitch (40 px while all rows fit), the pitch the overlay paints on.
    m_pageList->setGridSize(QSize(kListWidth, kRowPitch));
    // The list paints into its viewport: without a frame the viewport is the whole 110 px
    // list, and the overlay paints there, under the rows.
    m_pageList->setFrameShape(QFrame::NoFrame);
    // Rows paint no background of their own, so the overlay stays visible beside them. The
    // selected row keeps the ink of the others (the style's selected text is white) and no
    // focus frame is drawn: the marker alone shows the selection.
    m_pageList->setStyleSheet(QStringLiteral(
        "QListWidget { background: transparent; outline: 0; }"
        "QListWidget::item, QListWidget::item:hover, QListWidget::item:selected { background: transparent; }"
        "QListWidget::item:selected { color: palette(text); }"));
    // Paint and resize events of a scrolling list arrive at its viewport, not at the list itself,
    // so the filter has to sit there.
    m_pageList->viewport()->installEventFilter(this);

    auto *holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("list_container"));
    holder->setFixedWidth(kListWidth);
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setSpacing(0);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->addSpacing(10);
    holderLayout->addWidget(m_pageList);

    m_pageStack = new QStackedWidget(this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(holder);
    layout->addWidget(m_pageStack);

    // Clicks and setCurrentPage both end here, so the stack follows the list and is not switched
    // anywhere else in this class.
    connect(m_pageList, &QListWidget::currentRowChanged, m_pageStack, &QStackedWidget::setCurrentIndex);
    connect(m_pageStack, &QStackedWidget::currentChanged, this, &KivoSettingsContainer::onPageStackChanged);
}

KivoSettingsContainer::~KivoSettingsContainer() = default;

// Makes the bare page as a child of the stack; addPage does the set-up. An id without a page class
// gives null, which addPage hands on to its caller.
KivoSettingsPage *KivoSettingsContainer::createPage(const QString &pageId)
{
    if (pageId == kKivoSettingsPageCamera)
        return new KivoSettingsCameraPage(m_pageStack);
    if (pageId == kKivoSettingsPageAudio)
        return new KivoSettingsAudioPage(m_pageStack);
    if (pageId == kKivoSettingsPageVideoQuality)
        return new KivoSettingsVideoQualityPage(m_pageStack);
    if (pageId == kKivoSettingsPageNetwork)
        return new KivoSettingsNetworkQualityPage(m_pageStack);
    if (pageId == kKivoSettingsPageRecord)
        return new KivoSettingsRecordPage(m_pageStack);
    if (pageId == kKivoSettingsPageAccessibility) {
        auto *page = new KivoAccessibilityPage(m_pageStack);
        // Without the parameter the page keeps its own default for the screen mode part.
        if (m_pageParams.contains(QString::fromLatin1(kMultiScreenParam)))
            page->setScreenModeVisible(m_pageParams.value(QString::fromLatin1(kMultiScreenParam)).toBool());
        return page;
    }
    if (pageId == kKivoSettingsPageStatistics)
        return new KivoSettingsStatisticsPage(m_pageStack);
    if (pageId == kKivoSettingsPageWatermark)
        return new KivoSettingsWatermarkPage(m_pageStack);
    if (pageId == kKivoSettingsPageFeedback)
        return new KivoSettingsFeedbackPage(m_pageStack);
    if (pageId == kKivoSettingsPageSecurity)
        return new KivoSettingsSecurityPage(m_pageStack);
    if (pageId == kKivoSettingsPageAbout) {
        auto *page = new KivoSettingsAboutPage(m_pageStack);
        if (m_redDotAction)
            page->attachNewVersionAction(m_redDotAction);
        return page;
    }
    return nullptr;
}

// A second call for the same id makes nothing new: it shows the hidden row again and returns the
// page already there. For a new page the title is read after setupUi and retranslate have run.
KivoSettingsPage *KivoSettingsContainer::addPage(const QString &pageId)
{
    if (KivoSettingsPage *existing = page(pageId)) {
        setPageVisible(pageId, true);
        KIVO_LOG(kModule, "[%s][%s] page %s is exist", qUtf8Printable(pageId));
        return existing;
    }
    KivoSettingsPage *created = createPage(pageId);
    if (!created)
        return nullptr;
    created->setupUi();
    created->retranslate();
    // The stack reports the very first page before it is in the page list.
    m_pageStack->addWidget(created);
    // Adding the first widget makes index 0 current while m_pages is still empty, so
    // onPageStackChanged rejects it as out of range and m_currentIndex would stay at -1. It is
    // taken over here, without a currentPageChanged signal.
    m_currentIndex = m_pageStack->currentIndex();
    m_pages.append(created);

    auto *item = new QListWidgetItem(created->title());
    // setPageVisible and refreshAboutRow find a row by this id, since the visible text depends on
    // the language.
    item->setData(Qt::UserRole, created->pageId());
    item->setTextAlignment(Qt::AlignRight);
    item->setSizeHint(QSize(kListWidth, kRowHeight));
    // A title longer than the narrow column (in some languages) is shortened there, whole here.
    item->setToolTip(created->title());
    m_pageList->addItem(item);
    fitRowPitch();
    return created;
}

KivoSettingsPage *KivoSettingsContainer::page(const QString &pageId) const
{
    for (KivoSettingsPage *candidate : m_pages) {
        if (candidate->pageId() == pageId)
            return candidate;
    }
    return nullptr;
}

QString KivoSettingsContainer::currentPageId() const
{
    auto *current = qobject_cast<KivoSettingsPage *>(m_pageStack->currentWidget());
    return current ? current->pageId() : QString();
}

// Moves the list selection and lets the stack follow. An unknown id selects the current row again,
// which changes nothing.
void KivoSettingsContainer::setCurrentPage(const QString &pageId)
{
    int row = m_pageList->currentRow();
    for (int i = 0; i < m_pages.size(); ++i) {
        if (m_pages.at(i)->pageId() == pageId) {
            m_currentIndex = m_pageStack->currentIndex();
            row = i;
            break;
        }
    }
    m_pageList->setCurrentRow(row);
}

// Hides or shows the list row alone. A page that is current when its row is hidden stays on
// display, so the caller has to switch away from it.
void KivoSettingsContainer::setPageVisible(const QString &pageId, bool visible)
{
    for (int row = 0; row < m_pageList->count(); ++row) {
        QListWidgetItem *item = m_pageList->item(row);
        if (item->data(Qt::UserRole).toString() != pageId)
            continue;
        if (visible) {
            // A row is held at most once, because paintOverlay counts the entries.
            m_hiddenRows.removeAll(row);
        } else if (!m_hiddenRows.contains(row)) {
            m_hiddenRows.append(row);
        }
        item->setHidden(!visible);
        fitRowPitch();
        return;
    }
}

// createPage reads these values, so they have to be set before the page that uses them is added.
void KivoSettingsContainer::setPageParams(const QVariantMap &params)
{
    m_pageParams = params;
}

// Works before or after the about page is made: createPage passes the action to a later page, this
// method to an existing one.
void KivoSettingsContainer::setRedDotAction(const QSharedPointer<QAction> &action)
{
    m_redDotAction = action;
    if (auto *about = qobject_cast<KivoSettingsAboutPage *>(page(kKivoSettingsPageAbout)))
        about->attachNewVersionAction(m_redDotAction);
}

// Stores the about entry's place among the visible rows: at row 10 with two hidden rows above it,
// that is 8. setPageVisible does not update it, so this has to run after rows were hidden or
// shown.
void KivoSettingsContainer::refreshAboutRow()
{
    int hidden = 0;
    for (int row = 0; row < m_pageList->count(); ++row) {
        QListWidgetItem *item = m_pageList->item(row);
        if (item->data(Qt::UserRole).toString() == kKivoSettingsPageAbout) {
            m_aboutRow = row - hidden;
            break;
        }
        if (item->isHidden())
            ++hidden;
    }
}

void KivoSettingsContainer::retranslate()
{
    for (KivoSettingsPage *page : qAsConst(m_pages))
        page->retranslate();
}

// An error wins over the other results. A successful check that found an upgrade shows no notice
// here.
void KivoSettingsContainer::showUpgradeCheckResult(bool needUpgrade, bool isForce, int errorCode)
{
    Q_UNUSED(isForce)
    QString notice;
    if (errorCode == kUpgradeNetworkError)
        notice = kText_network_failure;
    else if (errorCode != 0)
        notice = kText_upgrade_check_failed;
    else if (!needUpgrade)
        notice = kText_update_newest;
    if (!notice.isEmpty())
        KivoIndicatorWrapper::showTopTextHUD(this, notice, false, QPoint(0, 0));
}

QWidget *KivoSettingsContainer::showDialog(const QString &text, const QStringList &buttons, const QString &text1,
                                           const QString &text2, const QString &text3,
                                           const std::function<void(KivoToolButton *, bool)> &callback, bool flag,
                                           const QVariantList &list)
{
    // The names are shifted by one: text1 is the dialog's title, while text2 and text3 become its
    // text1 and text2.
    KivoIndicatorWrapper::DialogParam param;
    param.titleText = text1;
    param.text1 = text2;
    param.text2 = text3;
    param.embedded = flag;
    param.list = list;
    param.styleName = QStringLiteral("dialog_common");
    return KivoIndicatorWrapper::showDialog(m_pageStack, text, buttons, callback, param);
}

void KivoSettingsContainer::onPageStackChanged(int index)
{
    if (index < 0 || index >= m_pages.size()) {
        KIVO_LOG(kModule, "[%s][%s] index do not exist:%d, count:%d", index, m_pages.size());
    } else {
        const QString from = m_currentIndex >= 0 && m_currentIndex < m_pages.size()
            ? m_pages.at(m_currentIndex)->pageId()
            : QString();
        const QString to = m_pages.at(index)->pageId();
        // Listeners run before pageActivated, so whatever they prepare for the new page is in
        // place when it is activated.
        emit currentPageChanged(from, to);
        m_currentIndex = index;
        m_pages.at(index)->pageActivated();
    }
    m_pageList->viewport()->update();
}

bool KivoSettingsContainer::eventFilter(QObject *watched, QEvent *event)
{
    // A filter runs before the viewport's own paint handler, and the base call returns false, so
    // the rows are painted afterwards, on top of the marks.
    if (event->type() == QEvent::Paint && watched == m_pageList->viewport())
        paintOverlay();
    else if (event->type() == QEvent::Resize && watched == m_pageList->viewport())
        fitRowPitch();
    return QFrame::eventFilter(watched, event);
}

void KivoSettingsContainer::paintOverlay()
{
    QPainter painter(m_pageList->viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    // A list taller than its column scrolls (wheel): the marks move with the rows. The first
    // visible row sits at the top of its pitch when the list is not scrolled.
    int offset = 0;
    for (int i = 0; i < m_pageList->count(); ++i) {
        if (!m_pageList->item(i)->isHidden()) {
            offset = m_pageList->visualItemRect(m_pageList->item(i)).top() - m_pageList->spacing();
            break;
        }
    }
    if (m_redDotAction && m_redDotAction->isChecked()) {
        const QColor red(QStringLiteral("#ff4c4e"));
        painter.setPen(red);
        painter.setBrush(red);
        // The dot sits in the middle of the pitch: about row 3 at a 40 px pitch gives y = 3 * 40 +
        // 20 = 140 when not scrolled.
        painter.drawEllipse(QPointF(m_pageList->width() - 10, m_aboutRow * m_rowPitch + m_rowPitch / 2 + offset), 3,
                            3);
    }
    // With nothing selected the marker stands at the first row.
    const int row = qMax(0, m_pageList->currentRow());
    int hidden = 0;
    for (int hiddenRow : qAsConst(m_hiddenRows)) {
        if (hiddenRow < row)
            ++hidden;
    }
    // Row 5 with one hidden row before it, unscrolled at a 40 px pitch: (5 - 1) * 40 + 10 = 170.
    // The 18 px line plus one pixel of square cap at either end matches the 20 px row.
    const int y = (row - hidden) * m_rowPitch + m_pageList->spacing() + offset;
    painter.setPen(QPen(QColor(QStringLiteral("#2953ff")), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawLine(108, y, 108, y + 18);
}

// Every visible page keeps its row in view: while all rows fit the column they keep the 40 px
// pitch; a column too short for them narrows the pitch (never below 30 px, the list scrolls
// beyond that).
void KivoSettingsContainer::fitRowPitch()
{
    int visible = 0;
    for (int row = 0; row < m_pageList->count(); ++row) {
        if (!m_pageList->item(row)->isHidden())
            ++visible;
    }
    const int room = m_pageList->viewport()->height();
    int pitch = kRowPitch;
    // Eleven rows in 369 px need 440, so the pitch becomes 369 / 11 = 33, made even: 32. Thirteen
    // rows would give 28 and are held at 30. An even pitch splits into equal whole gaps, here (32
    // - 20) / 2 = 6.
    if (visible > 0 && visible * kRowPitch > room)
        pitch = qBound(kMinRowPitch, (room / visible) & ~1, kRowPitch);
    // Resizes that leave the pitch as it is cause no new layout.
    if (pitch == m_rowPitch)
        return;
    m_rowPitch = pitch;
    m_pageList->setSpacing((pitch - kRowHeight) / 2);
    m_pageList->setGridSize(QSize(kListWidth, pitch));
    m_pageList->viewport()->update();
}
