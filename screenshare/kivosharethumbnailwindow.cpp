/*
 * Shows the sources as a scrolling list of items with a share button and a sound check box, and
 * tracks which item is selected and where each picture lies. Items are found by object name, while
 * m_itemRects holds for each id the rectangle, in device pixels relative to the window, that the
 * controller passes on. Scrolling and window moves refresh this map before their signals go out,
 * so a receiver may read it at once. initThumbnailView() has to run before showAndSelectDefault();
 * after that, single items are added or removed as sources come and go.
 */
#include "screenshare/kivosharethumbnailwindow.h"

#include "app/kivoiconnames.h"
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/kivoutils/kivoflowlayout.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotipicon.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivoscreens.h"
#include "screenshare/kivothumbnailviewitem.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

const char *const kModule = "Share_thumbnail";
// Names the items and also identifies them in eventFilter(), so no other object this window
// filters may have a name that begins with it.
const QString kItemNamePrefix = QStringLiteral("thumbnailitem");
// Marks an item that has no place yet. The controller tests for the width -1 before it sends a
// rectangle, so both must change together.
const QRectF kNoPlaceRect(-1, -1, -1, -1);

QString thumbnailItemObjectName(int id)
{
    return kItemNamePrefix + QString::number(id);
}

// The name an entry is listed under: a screen's title loses its system name after the last
// "----"; the engine's display name of a screen, a word and the screen's number, is shown in the
// interface language ("screen" and the number).
QString thumbnailEntryName(const QVariantMap &entry)
{
    const QString title = entry.value(QStringLiteral("window_title")).toString();
    if (!entry.value(QStringLiteral("isScreen")).toBool())
        return title;
    static const QRegularExpression screenTitle(QStringLiteral("^(.*)----.*$"),
                                                QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = screenTitle.match(title);
    const QString name = match.hasMatch() ? match.captured(1) : title;
    // "Screen 2----DISPLAY2" has become "Screen 2" by now and is listed as the interface word and
    // 2. A name with a hyphen or with digits elsewhere, such as "Wide-screen 2", does not match
    // and stays as it is.
    static const QRegularExpression numbered(QStringLiteral("^[^\\d-]*(\\d+)$"));
    const QRegularExpressionMatch number = numbered.match(name);
    return number.hasMatch() ? QStringLiteral("%1 %2").arg(kText_screen, number.captured(1)) : name;
}

int thumbnailEntryId(const QVariantMap &entry)
{
    return static_cast<int>(entry.value(QStringLiteral("thumbnail_id")).toUInt());
}

QPixmap thumbnailEntryIcon(const QVariantMap &entry)
{
    const QPixmap icon = KivoShareThumbnailWindow::pictureOfBits(entry.value(QStringLiteral("icon_bits")));
    // Scaling an empty pixmap would only bring a Qt warning. Other icons keep their proportions:
    // 32 by 16 becomes 20 by 10.
    if (icon.isNull())
        return icon;
    return icon.scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

KivoShareThumbnailWindow::KivoShareThumbnailWindow(QWidget *parent, int flags)
    : KivoWindow(QStringLiteral("share_thumbnail"), flags, parent, KivoUtils::AspectRatioByWidth)
{
    m_pixelRatio = screenPixelRatio();

    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    // The fixed parts add up to this height: 35 for the title bar, 401 for the list and 68 for the
    // bottom bar. visibleListRect() relies on the same sizes.
    setFixedSize(720, 504);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The controller cleans up when the window is destroyed, so a close has to end in deletion,
    // not in hiding.
    setDeleteOnClose(true);
    setBoundingRect(QRect());
    setDragable(true);
    setWindowModality(Qt::ApplicationModal);

    auto *central = new QWidget(this);
    auto *mainContainer = new QWidget(central);

    auto *titleBar = new QWidget(mainContainer);
    titleBar->setObjectName(QStringLiteral("share_thumbnailwindow_title"));
    titleBar->setFixedHeight(35);
    m_closeButton = new KivoToolButton(kKivoIconShareThumbnailWindowClose, titleBar);
    m_closeButton->setObjectName(QStringLiteral("close_button"));
    m_closeButton->setFixedSize(30, 30);
    connect(m_closeButton, &QAbstractButton::clicked, this, [this]() {
        emit cancelRequest();
        close();
    });
    auto *titleLabel = new QLabel(titleBar);
    titleLabel->setObjectName(QStringLiteral("title_label"));
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setText(kText_screen_share);
    auto *titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setSpacing(0);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->addSpacing(28);
    titleLayout->addStretch();
    titleLayout->addWidget(titleLabel);
    titleLayout->addStretch();
    titleLayout->addWidget(m_closeButton);

    m_scrollArea = new QScrollArea(mainContainer);
    m_scrollArea->setFixedSize(720, 401);
    m_scrollArea->setObjectName(QStringLiteral("thumbnail_scrollarea"));
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollBar = new KivoFloatScrollBar(Qt::Vertical, m_scrollArea, QStringLiteral("floatscrollbar_room"));
    m_scrollBar->setObjectName(QStringLiteral("thumbnail_scrollarea_scrollbar"));
    m_scrollBar->setFixedWidth(6);
    m_listContainer = new QWidget(m_scrollArea);
    m_listContainer->setObjectName(QStringLiteral("thumbnail_container_scrollarea"));
    m_listContainer->setFixedWidth(720);
    m_flowLayout = new KivoFlowlayout(m_listContainer, -1, 28, 18);
    m_flowLayout->setContentsMargins(32, 18, 0, 0);
    m_scrollArea->setWidget(m_listContainer);

    auto *bottomBar = new QWidget(mainContainer);
    bottomBar->setObjectName(QStringLiteral("share_thumbnailwindow_bottom"));
    bottomBar->setFixedHeight(68);
    m_shareButton = new KivoToolButton(QString(), bottomBar);
    m_shareButton->setObjectName(QStringLiteral("share_button"));
    m_shareButton->setFixedSize(146, 34);
    m_shareButton->setText(kText_screen_sharing_tool_begin);
    // Sends the id selected at the time of the click. After the selected item has been removed
    // this is -1, for which the controller finds no entry.
    connect(m_shareButton, &QAbstractButton::clicked, this, [this]() { emit shareScreenBtnClick(m_selectedId); });
    m_soundCheckBox = new QCheckBox(kText_share_computer_voice, bottomBar);
    auto *tip = new KivoTipIcon(kText_share_computer_voice_info, Qt::AlignTop, kKivoIconTipInfoCircle, bottomBar);
    tip->setFixedSize(16, 16);
    tip->setTipTextWidth(200);
    tip->setTipTextMargins(12, 10, 0, 10);
    auto *bottomLayout = new QHBoxLayout(bottomBar);
    bottomLayout->setSpacing(0);
    bottomLayout->setContentsMargins(0, 10, 0, 10);
    bottomLayout->addSpacing(20);
    bottomLayout->addWidget(m_soundCheckBox);
    bottomLayout->addSpacing(4);
    bottomLayout->addWidget(tip);
    bottomLayout->addSpacing(140);
    bottomLayout->addWidget(m_shareButton);
    bottomLayout->addStretch();

    auto *mainLayout = new QVBoxLayout(mainContainer);
    mainLayout->setSpacing(0);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->addWidget(titleBar);
    mainLayout->addWidget(m_scrollArea);
    mainLayout->addWidget(bottomBar);

    // visibleListRect() and thumbnailRect() have a margin of 8 worked into their offsets, so a
    // change here needs one there.
    const int radius = KivoWindowShadowEffect::toLimitedBlurRadius(8, false);
    auto *centralLayout = new QHBoxLayout(central);
    centralLayout->setSpacing(0);
    centralLayout->setContentsMargins(radius, radius, radius, radius);
    centralLayout->addWidget(mainContainer);
    if (radius > 0)
        setAttribute(Qt::WA_TranslucentBackground);
    auto *shadow = new KivoWindowShadowEffect(this, radius, false, false);
    QColor shadowColor(QStringLiteral("#000000"));
    shadowColor.setAlphaF(0.3);
    shadow->setShadowColor(shadowColor);
    shadow->setBackgroundColor(QColor(QStringLiteral("#27292b")));
    setupCentralWidget(central, true);

    // The window watches its own moves. This comes last because the filter reads the scroll bar,
    // which has to exist by then.
    installEventFilter(this);
}

KivoShareThumbnailWindow::~KivoShareThumbnailWindow()
{
    // The items outlive this part of the window for a moment: they must not call back into it.
    removeEventFilter(this);
    for (KivoThumbnailViewItem *item : m_listContainer->findChildren<KivoThumbnailViewItem *>())
        item->removeEventFilter(this);
}

// Builds a pixmap from a map of width, height and 32-bit pixels, ignoring the sign of both sizes.
// Null, a value that is no map, or too few bytes give an empty pixmap.
QPixmap KivoShareThumbnailWindow::pictureOfBits(const QVariant &bits)
{
    if (bits.isNull())
        return QPixmap();
    const QVariantMap map = bits.toMap();
    const int width = qAbs(map.value(QStringLiteral("width")).toInt());
    const int height = qAbs(map.value(QStringLiteral("height")).toInt());
    const QByteArray data = map.value(QStringLiteral("bits")).toByteArray();
    // Dividing avoids the overflow that a product of the sizes could have. For 100 by 50, 20000
    // bytes make 50 rows and pass, while 19996 bytes make 49 and are refused. Zero is tested first
    // because width is a divisor.
    if (width == 0 || height == 0 || data.size() / 4 / width < height)
        return QPixmap();
    // The QImage only borrows the bytes of data, so a deep copy is taken to make the picture
    // independent of them.
    const QImage image(reinterpret_cast<const uchar *>(data.constData()), width, height, width * 4,
                       QImage::Format_ARGB32);
    return QPixmap::fromImage(image.copy());
}

// The caller still has to put the item into the layout, install the event filter and connect
// itemBtnClick.
KivoThumbnailViewItem *KivoShareThumbnailWindow::makeItem(const QVariantMap &entry)
{
    const int id = thumbnailEntryId(entry);
    auto *item = new KivoThumbnailViewItem(id, thumbnailEntryName(entry), thumbnailEntryIcon(entry), this);
    item->setObjectName(thumbnailItemObjectName(id));
    connect(item, &KivoThumbnailViewItem::itemDbClick, this, &KivoShareThumbnailWindow::itemDbClicked);
    return item;
}

// Searches all levels below the window and gives null if there is no such item. The whole name has
// to match, so id 1 does not find item 12.
KivoThumbnailViewItem *KivoShareThumbnailWindow::itemOf(int id) const
{
    return findChild<KivoThumbnailViewItem *>(thumbnailItemObjectName(id));
}

void KivoShareThumbnailWindow::selectFromItem(KivoThumbnailViewItem *item)
{
    if (m_selectedItem && m_selectedItem != item)
        m_selectedItem->button()->setChecked(false);
    m_selectedItem = item;
    m_selectedId = item->id();
}

// Meant to run once per window, since each call connects the scroll bar again. The first entry
// becomes both the selection and the default.
void KivoShareThumbnailWindow::initThumbnailView(const QVector<QVariantMap> &entries)
{
    bool first = true;
    for (const QVariantMap &entry : entries) {
        KivoThumbnailViewItem *item = makeItem(entry);
        m_flowLayout->addWidget(item);
        m_itemRects.insert(item->id(), kNoPlaceRect);
        item->installEventFilter(this);
        connect(item, &KivoThumbnailViewItem::itemBtnClick, this, [this, item](int id, const QString &) {
            selectFromItem(item);
            KIVO_LOG(kModule, "[%s][%s] itemBtnClick, select id: %d", id);
        });
        if (first) {
            item->button()->setChecked(true);
            m_selectedItem = item;
            m_selectedId = item->id();
            m_defaultId = item->id();
            first = false;
        }
    }
    connect(m_scrollBar, &KivoFloatScrollBar::valueChanged, this, [this](int value) {
        // Loops over a copy of the keys because updateItemRect() writes to the map. The signal
        // comes after the loop, as the controller reads the map in answer to it.
        const QList<int> ids = m_itemRects.keys();
        for (int id : ids)
            updateItemRect(id, value);
        emit scrollBarValueChanged(value);
    });
}

QRectF KivoShareThumbnailWindow::appendThumbnailItem(const QVariantMap &entry)
{
    const int id = thumbnailEntryId(entry);
    // A new screen with a 1 in its listed name becomes the default. The present selection stays;
    // the default counts at the next showAndSelectDefault().
    if (entry.value(QStringLiteral("isScreen")).toBool() && thumbnailEntryName(entry).contains(QLatin1Char('1')))
        m_defaultId = id;

    // A source can be announced again under the same id. The old item goes first, as itemOf()
    // relies on one item per name.
    if (KivoThumbnailViewItem *old = itemOf(id)) {
        m_flowLayout->removeWidget(old);
        delete old;
    }

    KivoThumbnailViewItem *item = makeItem(entry);
    m_flowLayout->addWidget(item);
    item->setVisible(true);
    item->installEventFilter(this);
    connect(item, &KivoThumbnailViewItem::itemBtnClick, this, [this, item](int clickedId, const QString &) {
        selectFromItem(item);
        item->button()->setChecked(true);
        KIVO_LOG(kModule, "[%s][%s] itemBtnClick, select id: %d", clickedId);
    });

    // Place the new item now, so that the rectangle handed back is where it shows.
    m_flowLayout->activate();
    const QRectF rect = thumbnailRect(item, scrollValue());
    m_itemRects.insert(id, rect);
    return rect;
}

void KivoShareThumbnailWindow::removeThumbnailItem(const QVariantMap &entry)
{
    const int id = thumbnailEntryId(entry);
    if (KivoThumbnailViewItem *item = itemOf(id)) {
        m_flowLayout->removeWidget(item);
        delete item;
        m_itemRects.remove(id);
        if (id == m_selectedId) {
            m_selectedItem = nullptr;
            m_selectedId = -1;
        }
        // Settles the positions at once, so that the rectangles computed below are those after the
        // removal.
        m_flowLayout->activate();
    }
    const int scroll = scrollValue();
    const QList<int> ids = m_itemRects.keys();
    for (int remaining : ids) {
        if (!itemOf(remaining))
            break;
        updateItemRect(remaining, scroll);
    }
}

void KivoShareThumbnailWindow::updateThumbnailImage(qlonglong id, const QPixmap &picture)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (KivoThumbnailViewItem *item = itemOf(static_cast<int>(id))) {
        item->pictureLabel()->setAlignment(Qt::AlignCenter);
        item->pictureLabel()->setPixmap(picture);
    }
}

void KivoShareThumbnailWindow::updateThumbnailTitle(int id, const QString &title)
{
    if (KivoThumbnailViewItem *item = itemOf(id))
        item->nameLabel()->setText(title);
}

void KivoShareThumbnailWindow::setItemIcon(qlonglong id, const QString &iconName)
{
    if (KivoThumbnailViewItem *item = itemOf(static_cast<int>(id))) {
        item->pictureLabel()->setAlignment(Qt::AlignCenter);
        item->pictureLabel()->setPixmap(KivoThemer::instance()->truncateIcon(iconName, QIcon::Normal));
    }
}

void KivoShareThumbnailWindow::selectItem(int id)
{
    if (KivoThumbnailViewItem *item = itemOf(id)) {
        // setChecked() emits no click, so the item's signal is sent by hand to run the same
        // selection code as a real click. An unknown id changes nothing.
        item->button()->setChecked(true);
        emit item->itemBtnClick(id, QString());
    }
}

void KivoShareThumbnailWindow::showAndSelectDefault()
{
    // Showing the window makes the layout place the items, so the rectangles are computed only
    // afterwards, for a list scrolled to the top.
    show();
    const QList<int> ids = m_itemRects.keys();
    for (int id : ids)
        m_itemRects.insert(id, thumbnailRect(itemOf(id), 0));
    selectItem(m_defaultId);
}

QMap<int, QRectF> KivoShareThumbnailWindow::itemRects() const
{
    return m_itemRects;
}

QRectF KivoShareThumbnailWindow::visibleListRect() const
{
    const qreal k = m_pixelRatio;
    // 8 is the shadow margin, and 43 is that margin plus the title bar of 35. At a ratio of 1.5
    // this gives 12, 64.5 and a size of 1080 by 601, the size being cut to whole pixels.
    return QRectF(8 * k, 43 * k, static_cast<int>(720 * k), static_cast<int>(401 * k));
}

QRectF KivoShareThumbnailWindow::thumbnailRect(KivoThumbnailViewItem *item, int scrollValue) const
{
    if (!item)
        return kNoPlaceRect;
    const qreal k = m_pixelRatio;
    const QPoint p = item->pos();
    // The picture lies 12 inside the item, on top of the offsets in visibleListRect(): 8 + 12 is
    // 20 and 43 + 12 is 55. An item at 32,18 with scroll value 100 and ratio 1.25 gives x 65, y
    // -33, width 220 and height 123.
    return QRectF(static_cast<int>((p.x() + 20) * k), static_cast<int>((p.y() - scrollValue + 55) * k),
                  static_cast<int>(176 * k), static_cast<int>(99 * k));
}

QRectF KivoShareThumbnailWindow::updateItemRect(int id, int scrollValue)
{
    KivoThumbnailViewItem *item = itemOf(id);
    if (!item)
        return kNoPlaceRect;
    const QRectF rect = thumbnailRect(item, scrollValue);
    m_itemRects.insert(id, rect);
    return rect;
}

void KivoShareThumbnailWindow::setShareSystemSoundChecked(bool checked)
{
    if (m_soundCheckBox)
        m_soundCheckBox->setChecked(checked);
}

bool KivoShareThumbnailWindow::isShareSystemSoundChecked() const
{
    return m_soundCheckBox && m_soundCheckBox->isChecked();
}

int KivoShareThumbnailWindow::scrollValue() const
{
    return m_scrollBar->value();
}

qreal KivoShareThumbnailWindow::screenPixelRatio() const
{
    return KivoScreens::screenOf(frameGeometry()).devicePixelRatio;
}

bool KivoShareThumbnailWindow::eventFilter(QObject *watched, QEvent *event)
{
    // An item's move is reported with its rectangle in the signal; m_itemRects is not updated
    // here. Returning true stops the event, so event handlers of the item itself do not run while
    // the filter is installed.
    if (watched->objectName().startsWith(kItemNamePrefix)) {
        if (event->type() == QEvent::Move) {
            if (auto *item = qobject_cast<KivoThumbnailViewItem *>(watched))
                emit itemRectChanged(item->id(), thumbnailRect(item, scrollValue()));
        }
        return true;
    }
    if (watched == this && event->type() == QEvent::Move) {
        // The rectangles are relative to the window, so a move changes them only when the new
        // screen has another pixel ratio. That is why the ratio is read before they are computed.
        // Returning false lets the window handle the move as usual.
        m_pixelRatio = screenPixelRatio();
        const int scroll = scrollValue();
        const QList<int> ids = m_itemRects.keys();
        for (int id : ids)
            updateItemRect(id, scroll);
        emit windowMoved(scroll);
        return false;
    }
    return KivoWindow::eventFilter(watched, event);
}
