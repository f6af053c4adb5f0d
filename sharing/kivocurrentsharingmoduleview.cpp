/*
 * Shows the current module's icon, title and wave in a fixed-height header and keeps the full list
 * in a separate popup window that the header's drop button opens. Data enters through
 * onListRefresh, which fills the header from the model, drops the old waves and builds new ones.
 * m_waves holds for a media file its timer, its offset and its connection to reservedChanged;
 * timerEvent advances the offsets, passes them to the list's delegate and asks for repaints. The
 * header's width is summed from properties on its child widgets, so it has to be recomputed
 * whenever one of them changes.
 */
#include "sharing/kivocurrentsharingmoduleview.h"

#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"
#include "sharing/kivocurrentsharingmodulelist.h"
#include "sharing/kivocurrentsharingmodulelistdelegate.h"
#include "sharing/kivocurrentsharingmodulelistmodel.h"

#include <QEvent>
#include <QFrame>
#include <QGraphicsProxyWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

const char *const kModule = "CurrentSharingList";

// These object names tie buildHeader to the later findChild calls; a widget that is not found is
// skipped or replaced by a fallback width.
const QString kHeaderName = QStringLiteral("current_sharing_header_container");
const QString kIconName = QStringLiteral("activated_icon");
const QString kIconSpacingName = QStringLiteral("activated_icon_spacing");
const QString kTitleName = QStringLiteral("label_current_sharing_title");
const QString kWaveSpacingName = QStringLiteral("spacing_item_audio_wave_left");
const QString kWaveContainerName = QStringLiteral("container_audiowave_activated");
const QString kDropButtonName = QStringLiteral("btn_drop_list");
// Set beside setVisible and read by adjustHeaderWidth in place of isVisible, which is false for
// the children while the view itself is off screen.
const char *const kCustomVisible = "custom_visible";
const char *const kListVisible = "list_visible";
const QString kArrowDown = QStringLiteral("openlist_down_arrow");
const QString kArrowUp = QStringLiteral("openlist_up_arrow");

constexpr int kHeaderHeight = 32;
constexpr int kTitleMaxWidth = 144;
// Has to equal the row height in the list's own source file: the popup is sized from this value
// without asking the list.
constexpr int kRowHeight = 36;
constexpr int kMaxShownRows = 6;
constexpr int kWaveIntervalMs = 100;
constexpr uint kPlayStatePlaying = 2;

uint playStateOf(uint reserved)
{
    // The low 24 bits are dropped unread: 0x0200000A still gives 2.
    return reserved >> 24;
}

bool isMediaFile(const SharingModuleModel &module)
{
    return module && module->type() == kKivoSharingModuleTypeVideo
        && module->subType() == kKivoSharingModuleSubTypeMediaFile;
}

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

} // namespace

KivoCurrentSharingModuleView::KivoCurrentSharingModuleView(QWidget *parent)
    : KivoWidget(QStringLiteral("current_sharing_module_list"), parent)
{
    buildHeader();
    buildPopup();
}

KivoCurrentSharingModuleView::~KivoCurrentSharingModuleView()
{
    // Timers and connections end first. The popup was created without a parent, so it has to be
    // deleted here; the list and its delegate go with it, while this object can still filter the
    // popup's last events.
    clearWaves();
    m_selfUser.reset();
    delete m_dropListPopup.data();
}

void KivoCurrentSharingModuleView::buildHeader()
{
    auto *header = new QFrame(this);
    header->setObjectName(kHeaderName);
    header->setFixedHeight(kHeaderHeight);
    // Through this filter a mouse release on the header works like a click on the drop button.
    header->installEventFilter(this);
    auto *row = new QHBoxLayout(header);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);

    auto *icon = new QLabel(header);
    icon->setObjectName(kIconName);
    icon->setFixedSize(20, 20);
    icon->setScaledContents(true);
    row->addWidget(icon);

    auto *iconSpacing = new QWidget(header);
    iconSpacing->setObjectName(kIconSpacingName);
    iconSpacing->setFixedSize(8, 20);
    row->addWidget(iconSpacing);

    auto *title = new QLabel(header);
    title->setObjectName(kTitleName);
    title->setAlignment(Qt::AlignCenter);
    row->addWidget(title);

    auto *waveSpacing = new QWidget(header);
    waveSpacing->setObjectName(kWaveSpacingName);
    waveSpacing->setFixedWidth(6);
    row->addWidget(waveSpacing);

    auto *waveContainer = new QWidget(header);
    waveContainer->setObjectName(kWaveContainerName);
    waveContainer->setFixedSize(20, 20);
    waveContainer->setStyleSheet(QStringLiteral("background-color: transparent; border:none;"));
    auto *waveLayout = new QHBoxLayout(waveContainer);
    waveLayout->setSpacing(0);
    waveLayout->setContentsMargins(0, 0, 0, 0);
    auto *waveButton = new KivoToolButton(waveContainer);
    waveButton->setText(QString());
    waveButton->setFixedSize(20, 20);
    QPointer<KivoCurrentSharingModuleView> self(this);
    waveButton->registerPainterFunc(this, [self](QPainter *painter, const QSize &, QIcon::Mode) {
        if (self)
            self->paintHeaderWave(painter);
    });
    waveLayout->addWidget(waveButton);
    // Stays hidden until refreshCurrentSharingMediaWave finds a media file as the current module.
    waveContainer->hide();
    row->addWidget(waveContainer);

    // These 12 pixels and the 12 of the drop container are the 24 that adjustHeaderWidth adds for
    // a shown drop button.
    row->addSpacing(12);

    auto *dropContainer = new QWidget(header);
    dropContainer->setObjectName(QStringLiteral("container_drop_list"));
    dropContainer->setFixedWidth(12);
    dropContainer->setAttribute(Qt::WA_TranslucentBackground);
    auto *dropLayout = new QVBoxLayout(dropContainer);
    dropLayout->setSpacing(0);
    dropLayout->setContentsMargins(0, 0, 0, 0);
    dropLayout->addStretch();
    auto *dropButton = new KivoToolButton(dropContainer);
    dropButton->setObjectName(kDropButtonName);
    dropButton->setFixedSize(12, 8);
    dropButton->setIconName(kArrowDown);
    // list_visible is the popup's open state as the button knows it: onDropButtonClicked flips it,
    // and the popup's Hide event clears it.
    dropButton->setProperty(kListVisible, false);
    connect(dropButton, &KivoToolButton::clicked, this, &KivoCurrentSharingModuleView::onDropButtonClicked);
    dropLayout->addWidget(dropButton);
    dropLayout->addStretch();
    row->addWidget(dropContainer);

    auto *own = new QVBoxLayout(this);
    own->setSpacing(0);
    own->setContentsMargins(0, 0, 0, 0);
    own->addWidget(header);
}

void KivoCurrentSharingModuleView::buildPopup()
{
    // Qt::Popup makes the window close itself on a press outside it, without the drop button being
    // involved, which is why the view filters its events.
    auto *popup = new QWidget(nullptr, windowFlags() | Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    popup->setObjectName(QStringLiteral("container_tableview"));
    popup->setFocusPolicy(Qt::NoFocus);
    popup->setContentsMargins(5, 5, 5, 5);
    popup->installEventFilter(this);
    QString sheet;
    if (KivoThemer::instance()->queryStyleSheet(QStringLiteral("current_sharing_module_list"), sheet)) {
        popup->setStyleSheet(sheet);
        popup->style()->unpolish(popup);
        popup->style()->polish(popup);
        popup->update();
    }

    auto *list = new KivoCurrentSharingModuleList(popup);
    list->setContextMenuPolicy(Qt::NoContextMenu);
    list->setFocusPolicy(Qt::NoFocus);
    list->hide();
    // setItemDelegate does not take ownership, so having the list as parent is what gets the
    // delegate deleted. Neither of the two gets a model here, and the delegate paints nothing
    // until its setModel has been called.
    auto *painter = new KivoCurrentSharingModuleListDelegate(list);
    painter->setListView(list);
    list->setItemDelegate(painter);

    auto *layout = new QVBoxLayout(popup);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(6);
    layout->addWidget(list);
    layout->addSpacing(12);

    auto *shadow = new KivoWindowShadowEffect(popup, 5, true, true);
    shadow->setBackgroundColor(QColor(QStringLiteral("#333638")));
    QColor shadowColour(Qt::black);
    shadowColour.setAlphaF(0.5);
    shadow->setShadowColor(shadowColour);

    m_list = list;
    m_dropListPopup = popup;
}

KivoCurrentSharingModuleList *KivoCurrentSharingModuleView::list() const
{
    return m_list;
}

QWidget *KivoCurrentSharingModuleView::dropListPopup() const
{
    return m_dropListPopup;
}

void KivoCurrentSharingModuleView::setSelfUser(UserModel user)
{
    // Takes effect at the next onListRefresh, where the id decides whether the tooltip uses
    // kText_I or the creator's name.
    m_selfUser = user;
}

void KivoCurrentSharingModuleView::setListRowCount(int rows)
{
    // Three rows give 108, so the list is 114 and the popup 126 pixels high. Ten rows are capped
    // at six: 216, 222 and 234, and the rest is reached by scrolling. Zero rows still leave 6 and
    // 18.
    const int h = rows < kMaxShownRows ? rows * kRowHeight : kMaxShownRows * kRowHeight;
    if (m_list)
        m_list->setFixedHeight(h + 6);
    if (m_dropListPopup)
        m_dropListPopup->setFixedHeight(h + 18);
}

bool KivoCurrentSharingModuleView::isReadOnly() const
{
    return m_readOnly;
}

// Governs the header only: the list asks the model's own read-only flag, which is not changed
// here. Until this has run once, even with false, custom_visible is unset on these controls and
// adjustHeaderWidth counts them as hidden.
void KivoCurrentSharingModuleView::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    const bool visible = !readOnly;
    auto *dropButton = findChild<KivoToolButton *>(kDropButtonName);
    const QList<QWidget *> controls{dropButton, findChild<QLabel *>(kIconName), findChild<QWidget *>(kIconSpacingName)};
    for (QWidget *control : controls) {
        if (!control)
            continue;
        control->setProperty(kCustomVisible, visible);
        control->setVisible(visible);
    }
    // An open popup would be left without its button, so it is closed through a click, which also
    // turns the arrow and emits viewModeChanged.
    if (readOnly && dropButton && dropButton->property(kListVisible).toBool())
        dropButton->click();
    adjustHeaderWidth();
}

void KivoCurrentSharingModuleView::setDropListVisible(bool visible)
{
    auto *dropButton = findChild<KivoToolButton *>(kDropButtonName);
    // Going through click keeps the arrow, the list, the popup and viewModeChanged in step; when
    // the state already matches, nothing is sent.
    if (dropButton && dropButton->property(kListVisible).toBool() != visible)
        dropButton->click();
}

// Sums the width by hand from the parts marked as shown. A title of 100 pixels in an operable
// header gives 100 + 2 + 20 + 8 + 24 = 154; a current media file adds 6 + 20 + 24 and makes it
// 204. Read-only without a wave leaves 102.
void KivoCurrentSharingModuleView::adjustHeaderWidth()
{
    int width = 0;
    if (auto *title = findChild<QLabel *>(kTitleName)) {
        const int titleWidth = qMin(title->fontMetrics().horizontalAdvance(title->text()), kTitleMaxWidth);
        title->setFixedWidth(titleWidth);
        width += titleWidth + 2;
    } else {
        width += kTitleMaxWidth;
    }
    const auto shown = [](QObject *object) { return object && object->property(kCustomVisible).toBool(); };
    if (shown(findChild<QLabel *>(kIconName)))
        width += 20;
    if (shown(findChild<QWidget *>(kIconSpacingName)))
        width += 8;
    QWidget *waveContainer = findChild<QWidget *>(kWaveContainerName);
    const bool waveShown = shown(waveContainer);
    if (waveShown) {
        if (QWidget *waveSpacing = findChild<QWidget *>(kWaveSpacingName))
            width += waveSpacing->width();
        width += waveContainer->width();
    }
    if (shown(findChild<KivoToolButton *>(kDropButtonName)))
        width += 24;
    if (waveShown)
        width += 24;

    if (auto *header = findChild<QFrame *>(kHeaderName))
        header->setFixedWidth(width);
    setFixedWidth(width);
    adjustSize();
    emit customSizeChanged(width);
}

void KivoCurrentSharingModuleView::onListRefresh(KivoCurrentSharingModuleListModel *listModel)
{
    if (!listModel)
        return;
    const SharingModuleModel module = listModel->currentSharingModule();
    // Without a current module, as with an empty list, the header and the waves keep their last
    // state.
    if (!module) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] invalid sharing module, null");
        return;
    }
    const bool media = isMediaFile(module);

    if (auto *icon = findChild<QLabel *>(kIconName)) {
        // A type that is neither media file nor courseware leaves the name empty, and the label
        // keeps its earlier pixmap.
        QString name;
        if (media)
            name = QStringLiteral("open_list_media");
        else if (module->type() == kKivoSharingModuleTypeCourseware)
            name = module->contentParams(QStringLiteral("file_metadata")).isEmpty() ? QStringLiteral("open_list_blank")
                                                                                  : QStringLiteral("open_list_file");
        if (!name.isEmpty())
            icon->setPixmap(KivoThemer::instance()->truncateIcon(name, QIcon::Normal));
    }

    if (auto *title = findChild<QLabel *>(kTitleName)) {
        title->setMargin(0);
        const QVariantMap sharing = module->extraInfoParams(QStringLiteral("sharing_params"));
        const QString creatorKey = QStringLiteral("creator_id");
        const bool own = m_selfUser && sharing.contains(creatorKey)
            && sharing.value(creatorKey).toString() == m_selfUser->id();
        const QString who = own ? kText_I : sharing.value(QStringLiteral("creator_name")).toString();
        // The tooltip carries the whole title, the label only what fits in 144 pixels;
        // adjustHeaderWidth caps the label at the same width.
        title->setToolTip(who + QLatin1Char(' ') + kText_is_sharing_module + QLatin1Char(' ') + sharingModuleShownTitle(module));
        title->setText(elidedFileName(sharingModuleShownTitle(module), title->fontMetrics(), kTitleMaxWidth));
    }

    // All old timers and connections go before new ones are made, so a module that has left the
    // list stops animating. The width comes last because it depends on the new title text and on
    // whether the wave is shown.
    clearWaves();
    refreshCurrentSharingMediaWave(listModel);
    refreshOtherSharingMediaWave(listModel);
    adjustHeaderWidth();
}

void KivoCurrentSharingModuleView::refreshCurrentSharingMediaWave(KivoCurrentSharingModuleListModel *listModel)
{
    if (!listModel)
        return;
    const SharingModuleModel module = listModel->currentSharingModule();
    if (!module) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] invalid sharing module, null");
        return;
    }
    const bool media = isMediaFile(module);
    KIVO_LOG(kModule, "[%s][%s] current is media file:%s, module id:%s, module title:%s", media ? "true" : "false",
             utf8(module->idString()).constData(), utf8(module->title()).constData());

    // 0 means that the header has no wave to draw; it stays so when the current module is not a
    // media file.
    m_currentWaveModuleId = 0;
    if (QWidget *waveSpacing = findChild<QWidget *>(kWaveSpacingName))
        waveSpacing->setFixedWidth(media ? 6 : 2);
    if (QWidget *waveContainer = findChild<QWidget *>(kWaveContainerName)) {
        waveContainer->setVisible(media);
        waveContainer->setProperty(kCustomVisible, media);
    }
    if (!media)
        return;

    const quint64 id = module->id();
    m_currentWaveModuleId = id;
    MediaWaveState wave;
    wave.moduleId = id;
    const uint playState = playStateOf(module->reserved());
    KIVO_LOG(kModule, "[%s][%s] update current media module id: %llu, play state: %u",
             static_cast<unsigned long long>(id), playState);
    // Only a playing file gets a timer, but the connection below is made for one that is not
    // playing too, so that a later start is noticed.
    if (playState == kPlayStatePlaying) {
        wave.timerId = startTimer(kivoScaledMs(kWaveIntervalMs), Qt::CoarseTimer);
        KIVO_LOG(kModule, "[%s][%s] update current media timer id:%d, module id: %s, module title: %s", wave.timerId,
                 utf8(module->idString()).constData(), utf8(module->title()).constData());
    }
    wave.connection = connect(module.data(), &KivoSharingModuleModelQt::reservedChanged, this,
                              [this](SharingModuleModel changed, uint reserved) {
                                  onCurrentReservedChanged(changed, reserved);
                              });
    replaceWave(wave);
}

void KivoCurrentSharingModuleView::refreshOtherSharingMediaWave(KivoCurrentSharingModuleListModel *listModel)
{
    if (!listModel)
        return;
    const SharingModuleModel current = listModel->currentSharingModule();
    for (const SharingModuleModel &module : listModel->sharingModules()) {
        // The current module has its wave already; a second entry under its id would make
        // replaceWave cut the connection to onCurrentReservedChanged.
        if (!isMediaFile(module) || (current && current->id() == module->id()))
            continue;
        KIVO_LOG(kModule, "[%s][%s] module id:%s, module title:%s", utf8(module->idString()).constData(),
                 utf8(module->title()).constData());
        MediaWaveState wave;
        wave.moduleId = module->id();
        const uint playState = playStateOf(module->reserved());
        KIVO_LOG(kModule, "[%s][%s] play state:%d", int(playState));
        if (playState == kPlayStatePlaying) {
            wave.timerId = startTimer(kivoScaledMs(kWaveIntervalMs), Qt::CoarseTimer);
            KIVO_LOG(kModule, "[%s][%s] add media wave, timer id:%d, module id:%s, module title:%s", wave.timerId,
                     utf8(module->idString()).constData(), utf8(module->title()).constData());
        }
        wave.connection = connect(module.data(), &KivoSharingModuleModelQt::reservedChanged, this,
                                  [this](SharingModuleModel changed, uint reserved) {
                                      onOtherReservedChanged(changed, reserved);
                                  });
        replaceWave(wave);
    }
}

void KivoCurrentSharingModuleView::onOtherReservedChanged(SharingModuleModel module, uint reserved)
{
    if (!module)
        return;
    const quint64 id = module->id();
    // A copy is changed and put back, so the connection, the offset and the direction survive a
    // change of state and the wave resumes where it stood.
    MediaWaveState wave = m_waves.value(id);
    wave.moduleId = id;
    // The old timer goes even if the module keeps playing; otherwise a second report of playing
    // would start another timer and the id of the first would be lost.
    if (wave.timerId > 0) {
        KIVO_LOG(kModule, "[%s][%s] reserved changed, clear a media wave, timer id:%d, module id:%llu", wave.timerId,
                 static_cast<unsigned long long>(id));
        killTimer(wave.timerId);
        wave.timerId = 0;
    }
    const uint playState = playStateOf(reserved);
    KIVO_LOG(kModule, "[%s][%s] reserved changed, new play state:%d, module id:%s, moduel title:%s", int(playState),
             utf8(module->idString()).constData(), utf8(module->title()).constData());
    if (playState == kPlayStatePlaying) {
        wave.timerId = startTimer(kivoScaledMs(kWaveIntervalMs), Qt::CoarseTimer);
        KIVO_LOG(kModule, "[%s][%s] reserved changed, add media wave, timer id:%d, module id:%s, moduel title:%s",
                 wave.timerId, utf8(module->idString()).constData(), utf8(module->title()).constData());
    }
    m_waves.insert(id, wave);
}

void KivoCurrentSharingModuleView::onCurrentReservedChanged(SharingModuleModel module, uint reserved)
{
    if (!module) {
        KIVO_LOG(kModule, "[%s][%s] reserved changed, module is null");
        return;
    }
    const quint64 id = module->id();
    MediaWaveState wave = m_waves.value(id);
    wave.moduleId = id;
    if (wave.timerId > 0) {
        killTimer(wave.timerId);
        wave.timerId = 0;
    }
    // Cleared first and set again just for a playing file, so paintHeaderWave finds nothing to
    // draw once playing stops.
    m_currentWaveModuleId = 0;
    if (playStateOf(reserved) == kPlayStatePlaying) {
        m_currentWaveModuleId = id;
        wave.timerId = startTimer(kivoScaledMs(kWaveIntervalMs), Qt::CoarseTimer);
    }
    m_waves.insert(id, wave);
}

void KivoCurrentSharingModuleView::replaceWave(const MediaWaveState &wave)
{
    // A module listed twice keeps one wave: the earlier one's timer and connection end here.
    auto it = m_waves.find(wave.moduleId);
    if (it != m_waves.end()) {
        if (it->timerId > 0)
            killTimer(it->timerId);
        disconnect(it->connection);
    }
    m_waves.insert(wave.moduleId, wave);
}

void KivoCurrentSharingModuleView::clearWaves()
{
    for (const MediaWaveState &wave : qAsConst(m_waves)) {
        KIVO_LOG(kModule, "[%s][%s] clear a wave info, timer id:%d", wave.timerId);
        if (wave.timerId > 0)
            killTimer(wave.timerId);
        disconnect(wave.connection);
    }
    m_waves.clear();
}

const QMap<quint64, KivoCurrentSharingModuleView::MediaWaveState> &KivoCurrentSharingModuleView::waveStates() const
{
    return m_waves;
}

quint64 KivoCurrentSharingModuleView::currentWaveModuleId() const
{
    return m_currentWaveModuleId;
}

void KivoCurrentSharingModuleView::onDropButtonClicked()
{
    // sender() is set only while a signal is being delivered, so calling this slot directly does
    // nothing.
    auto *dropButton = qobject_cast<KivoToolButton *>(sender());
    if (!dropButton)
        return;
    // Flipped before the popup is hidden: hiding sends a Hide event, for which eventFilter sets
    // the property to false, and a flip after that would turn it back to true.
    dropButton->setProperty(kListVisible, !dropButton->property(kListVisible).toBool());
    const bool visible = dropButton->property(kListVisible).toBool();
    dropButton->setIconName(visible ? kArrowUp : kArrowDown);
    if (m_list)
        m_list->setVisible(visible);
    if (m_dropListPopup) {
        m_dropListPopup->setVisible(visible);
        // Worked out at each toggle, as the window may have moved meanwhile. A header at global
        // (100, 50), 32 pixels high, puts the popup at (100, 84).
        if (auto *header = findChild<QFrame *>(kHeaderName))
            m_dropListPopup->move(header->mapToGlobal(QPoint(0, 0)) + QPoint(0, header->height() + 2));
    }
    emit viewModeChanged(visible ? 1 : 0);
}

void KivoCurrentSharingModuleView::paintHeaderWave(QPainter *painter) const
{
    const auto it = m_waves.constFind(m_currentWaveModuleId);
    // A wave without a running timer is not drawn, so a current media file that is not playing
    // leaves the wave's place empty.
    if (it == m_waves.constEnd() || it->timerId < 1)
        return;
    const int o = it->offset;
    // The same figures as in the list's delegate, so header and row move alike. At offset 3 the
    // bars are 8, 9, 9 and 8 high, and they stand on y = 16 of the 20-pixel button.
    const int heights[] = {11 - o, 6 + o, 12 - o, 5 + o};
    const QColor white(QStringLiteral("#FFFFFF"));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(white);
    painter->setBrush(QBrush(white, Qt::SolidPattern));
    for (int i = 0; i < 4; ++i) {
        QPainterPath bar;
        bar.addRoundedRect(QRectF(1 + 4 * i, 16 - heights[i], 2, heights[i]), 1, 1);
        painter->drawPath(bar);
    }
    painter->restore();
}

void KivoCurrentSharingModuleView::timerEvent(QTimerEvent *event)
{
    KivoWidget::timerEvent(event);
    auto *painter = m_list ? qobject_cast<KivoCurrentSharingModuleListDelegate *>(m_list->itemDelegate()) : nullptr;
    // Each playing module has a timer of its own, and running timers have different ids, so at
    // most one wave advances per event.
    for (auto it = m_waves.begin(); it != m_waves.end(); ++it) {
        if (it->timerId != event->timerId())
            continue;
        // From 5 rising, the next tick gives 6 and turns the direction, and the one after gives 5;
        // from 0 to 6 and back takes 12 ticks. A wave at 0 has to be rising, or the offset would
        // drop to -1.
        it->offset += it->rising ? 1 : -1;
        if (it->offset >= 6 || it->offset <= 0)
            it->rising = !it->rising;
        if (painter)
            painter->setWaveOffset(it->moduleId, it->offset);
    }
    update();
    // The rows are painted on the viewport, so updating the list widget itself would not redraw
    // them.
    if (m_list)
        m_list->viewport()->update();
}

bool KivoCurrentSharingModuleView::eventFilter(QObject *watched, QEvent *event)
{
    // The inherited filter's answer is dropped and false returned below, so filtered events go on
    // to their target.
    KivoWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonRelease && watched->objectName() == kHeaderName) {
        auto *dropButton = findChild<KivoToolButton *>(kDropButtonName);
        // A read-only header has its button hidden, so a release on it opens nothing.
        if (dropButton && dropButton->isVisible())
            dropButton->click();
    } else if (watched == m_dropListPopup && event->type() == QEvent::Hide) {
        if (auto *dropButton = findChild<KivoToolButton *>(kDropButtonName)) {
            // Covers a popup that closed itself: with the property still true, the next click
            // would merely flip it to false and open nothing.
            dropButton->setProperty(kListVisible, false);
            dropButton->setIconName(kArrowDown);
        }
    }
    return false;
}

bool KivoCurrentSharingModuleView::isEmbedded() const
{
    // A view that is a window of its own, with neither parent nor graphics proxy, sends no hover
    // signals.
    return (parentWidget() || graphicsProxyWidget()) && !isHidden();
}

void KivoCurrentSharingModuleView::enterEvent(QEvent *event)
{
    KivoWidget::enterEvent(event);
    if (isEmbedded())
        emit hover(true);
}

void KivoCurrentSharingModuleView::leaveEvent(QEvent *event)
{
    KivoWidget::leaveEvent(event);
    if (!isEmbedded())
        return;
    // Clears the row that the last mouse move over the list left in the model.
    if (auto *listModel = m_list ? qobject_cast<KivoCurrentSharingModuleListModel *>(m_list->model()) : nullptr)
        listModel->setHoverRow(-1);
    emit hover(false);
}
