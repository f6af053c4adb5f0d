/*
 * Builds the page in code and later finds its parts by object name: the table and the preview cell
 * are not kept as members, so the name constants tie setupUi to the methods that look them up.
 * updateSources splits the incoming sources, sending the own one to the preview cell and the
 * others to the table model, whose sourceChanged signal makes the row heights be set again. The
 * own user id and the rows both live in that model, so until setModel has run updateSources
 * changes nothing. The back button triggers the shared action, and the action's triggered signal
 * leaves the widget as showEcoMode.
 */
#include "video/kivoroomstreameconomizewidget.h"

#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivolog.h"
#include "settings/room/kivoroomaccess.h"
#include "services/kivoanalytics.h"
#include "services/kivocoreservice.h"
#include "video/kivoroomstreameconomizedelegate.h"
#include "video/kivoroomstreameconomizetablemodel.h"
#include "video/kivoroomvideoseatcell.h"
#include "video/kivovideosourceplayer.h"
#include "video/kivovideosourceplayersurface.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTableView>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {
const char *const kModule = "Stream Economize";
const QString kObjectName = QStringLiteral("stream_economic_widget");
const QString kSelfCellName = QStringLiteral("self_video_player");
const QString kTableName = QStringLiteral("table_user_list");
// Sources whose id starts with this prefix are kept out of the list by updateSources; the match is
// case-sensitive.
const QString kInterpreterIdPrefix = QStringLiteral("i-rp-");
const int kRowHeight = 46;

// With a parent the layout is installed on that widget at once. Without one it has to be nested
// through addLayout, which then takes it over. Margins and spacing start at zero in place of the
// style's defaults, so a caller sets its own margins after this call.
QHBoxLayout *plainRow(QWidget *parent = nullptr)
{
    auto *layout = parent ? new QHBoxLayout(parent) : new QHBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

QVBoxLayout *plainColumn(QWidget *parent = nullptr)
{
    auto *layout = parent ? new QVBoxLayout(parent) : new QVBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}
} // namespace

KivoRoomStreamEconomizeWidget::KivoRoomStreamEconomizeWidget(QWidget *parent)
    : QWidget(parent)
{
    setupUi();
    // The name is also the key under which the themer is asked for the style sheet. It is set
    // before the sheet is applied, so that rules selecting by this name can match.
    setObjectName(kObjectName);
    QString styleSheet;
    if (KivoThemer::instance()->queryStyleSheet(kObjectName, styleSheet)) {
        setStyleSheet(styleSheet);
        // Unpolish and polish make the style evaluate the widget again with its new name and
        // sheet.
        style()->unpolish(this);
        style()->polish(this);
    }
    // Measured only after the sheet is applied, since the sheet may change the label's font and
    // with it the text width. The 2 extra pixels keep the text from filling the label exactly.
    if (auto *smooth = findChild<QLabel *>(QStringLiteral("tip_smooth")))
        smooth->setFixedWidth(smooth->fontMetrics().horizontalAdvance(smooth->text()) + 2);
    // Ten repaints a second are enough for the level display, so a coarse timer, which may drift
    // by a few percent, will do. timerEvent compares against the id kept here.
    m_repaintTimerId = startTimer(100, Qt::CoarseTimer);
}

KivoRoomStreamEconomizeWidget::~KivoRoomStreamEconomizeWidget()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (m_repaintTimerId != 0)
        killTimer(m_repaintTimerId);
}

void KivoRoomStreamEconomizeWidget::setupUi()
{
    QVBoxLayout *main = plainColumn(this);

    auto *header = new QWidget(this);
    // The left column fills this height exactly: 70 top margin + 28 title row + 10 gap + 28
    // explanation = 136. Changing one of these means changing the total too.
    header->setFixedHeight(136);
    QHBoxLayout *headerLayout = plainRow(header);

    auto *left = new QVBoxLayout();
    left->setContentsMargins(120, 70, 0, 0);
    left->setSpacing(0);
    auto *titleRow = new QWidget(header);
    titleRow->setFixedHeight(28);
    QHBoxLayout *titleLayout = plainRow(titleRow);
    auto *icon = new KivoToolButton(titleRow);
    icon->setObjectName(QStringLiteral("stream_economic"));
    icon->setCheckable(false);
    icon->setFixedSize(28, 28);
    auto *title = new QLabel(kText_audio_only, titleRow);
    title->setObjectName(QStringLiteral("header_title"));
    auto *tagHolder = new QWidget(titleRow);
    QVBoxLayout *tagLayout = plainColumn(tagHolder);
    auto *smooth = new QLabel(kText_audio_only_tag_fluency, tagHolder);
    smooth->setObjectName(QStringLiteral("tip_smooth"));
    // The width is provisional: the constructor replaces it with the measured text width. The
    // height of 18 stays.
    smooth->setFixedSize(54, 18);
    smooth->setAlignment(Qt::AlignCenter);
    // Equal stretches above and below centre the 18 pixel tag in the 28 pixel title row, leaving 5
    // pixels on either side.
    tagLayout->addStretch();
    tagLayout->addWidget(smooth);
    tagLayout->addStretch();
    titleLayout->addWidget(icon);
    titleLayout->addSpacing(4);
    titleLayout->addWidget(title);
    titleLayout->addSpacing(12);
    titleLayout->addWidget(tagHolder);
    titleLayout->addStretch();
    auto *explanation = new QLabel(kText_audio_only_page_description, header);
    explanation->setObjectName(QStringLiteral("tip_explanation"));
    explanation->setFixedHeight(28);
    explanation->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    explanation->setToolTip(kText_audio_only_page_description);
    left->addWidget(titleRow);
    left->addSpacing(10);
    left->addWidget(explanation);

    auto *right = new QHBoxLayout();
    right->setContentsMargins(0, 78, 120, 8);
    right->setSpacing(0);
    auto *back = new KivoToolButton(header);
    back->setObjectName(QStringLiteral("btn_back_to_seats"));
    back->setText(kText_back_to_video_mode);
    back->setFixedHeight(40);
    back->setMinimumWidth(114);
    back->setFixedWidth(back->fontMetrics().horizontalAdvance(back->text()) + 48);
    connect(back, &QAbstractButton::clicked, this, &KivoRoomStreamEconomizeWidget::onBackToVideoClicked);
    right->addStretch();
    right->addWidget(back);

    headerLayout->addLayout(left);
    headerLayout->addLayout(right);
    main->addWidget(header);
    main->addSpacing(30);

    auto *separator = new QWidget(this);
    separator->setFixedHeight(1);
    QHBoxLayout *separatorLayout = plainRow(separator);
    // Overrides the zero margins from plainRow. The left inset of 120 is the same in the header,
    // here and in the body, which keeps the three aligned.
    separatorLayout->setContentsMargins(120, 0, 120, 0);
    auto *line = new QLabel(separator);
    line->setStyleSheet(QStringLiteral("background-color: #383b3d"));
    separatorLayout->addWidget(line);
    main->addWidget(separator);
    main->addSpacing(60);

    auto *body = new QWidget(this);
    QHBoxLayout *bodyLayout = plainRow(body);
    bodyLayout->setContentsMargins(120, 0, 44, 0);
    QVBoxLayout *leftColumn = plainColumn();
    auto *selfCell = new KivoRoomVideoSeatCell(1, body);
    // bindSelfSource finds the cell by this name, so it must stay unique among the widget's
    // children.
    selfCell->setObjectName(kSelfCellName);
    // The overlay and its buttons may be missing, so each pointer is tested before connecting.
    // Clicks on the button masks are passed straight on as this widget's own signals; nothing is
    // decided here.
    if (KivoVideoSourcePlayerSurface *surface = selfCell->surface()) {
        if (KivoToolButton *mic = surface->micButton())
            connect(mic, &KivoToolButton::maskClicked, this, &KivoRoomStreamEconomizeWidget::micMaskClicked);
        if (KivoToolButton *camera = surface->cameraButton())
            connect(camera, &KivoToolButton::maskClicked, this, &KivoRoomStreamEconomizeWidget::cameraMaskClicked);
    }
    auto *leftFiller = new QWidget(body);
    leftFiller->setFixedHeight(132);
    leftColumn->addWidget(selfCell);
    leftColumn->addWidget(leftFiller);

    auto *rightColumnWidget = new QWidget(body);
    rightColumnWidget->setFixedWidth(346);
    rightColumnWidget->setFocusPolicy(Qt::NoFocus);
    QVBoxLayout *rightColumn = plainColumn(rightColumnWidget);
    auto *table = new QTableView(rightColumnWidget);
    table->setObjectName(kTableName);
    table->setFocusPolicy(Qt::NoFocus);
    table->setFixedWidth(346);
    table->setMinimumHeight(404);
    table->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    table->setShowGrid(false);
    table->setSortingEnabled(false);
    table->setCornerButtonEnabled(false);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    // Fixed sections ignore both the contents and the user's dragging, so rows have the height
    // that onSourceChanged gives them.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *scrollBar = new KivoFloatScrollBar(Qt::Vertical, table, QStringLiteral("floatscrollbar_room"));
    scrollBar->setFixedWidth(6);
    // setItemDelegate does not take ownership; the table as parent is what deletes the delegate.
    // setModel later reaches it through itemDelegate().
    table->setItemDelegate(new KivoRoomStreamEconomizeDelegate(table));
    auto *rightFiller = new QWidget(rightColumnWidget);
    rightFiller->setFixedHeight(88);
    rightColumn->addWidget(table);
    rightColumn->addWidget(rightFiller);

    bodyLayout->addLayout(leftColumn);
    bodyLayout->addSpacing(130);
    bodyLayout->addWidget(rightColumnWidget);
    main->addWidget(body);
}

void KivoRoomStreamEconomizeWidget::timerEvent(QTimerEvent *event)
{
    QWidget::timerEvent(event);
    // Hidden (the seats are shown instead), the list has no levels to show.
    if (event->timerId() != m_repaintTimerId || !isVisible())
        return;
    // The viewport is what paints the rows; updating the table widget itself would not redraw
    // them. The model is not involved, so a level change needs no dataChanged signal.
    if (auto *table = findChild<QTableView *>(kTableName))
        table->viewport()->update();
}

void KivoRoomStreamEconomizeWidget::setStreamEconomizeAction(QSharedPointer<QAction> action)
{
    // Both directions are cut because the action is shared and can live on after this widget has
    // let go of it; otherwise the old action would go on raising showEcoMode. A null action just
    // leaves the widget without one.
    if (m_economizeAction) {
        disconnect(m_economizeAction.data(), nullptr, this, nullptr);
        disconnect(this, nullptr, m_economizeAction.data(), nullptr);
    }
    m_economizeAction = std::move(action);
    if (m_economizeAction)
        connect(m_economizeAction.data(), &QAction::triggered, this, &KivoRoomStreamEconomizeWidget::showEcoMode);
}

void KivoRoomStreamEconomizeWidget::setModel(KivoRoomStreamEconomizeTableModel *model)
{
    // Returning for the same model avoids a second connection, which would run onSourceChanged
    // twice per signal. The model is held as a plain pointer and not owned, so it has to outlive
    // its use here.
    if (model == m_tableModel)
        return;
    if (m_tableModel)
        disconnect(m_tableModel, &KivoRoomStreamEconomizeTableModel::sourceChanged, this,
                   &KivoRoomStreamEconomizeWidget::onSourceChanged);
    m_tableModel = model;
    if (!model)
        return;
    // The table and its delegate each hold the model, so both are switched together; otherwise the
    // delegate would paint from a different model than the one giving the rows.
    if (auto *table = findChild<QTableView *>(kTableName)) {
        table->setModel(model);
        if (auto *delegate = qobject_cast<KivoRoomStreamEconomizeDelegate *>(table->itemDelegate()))
            delegate->setModel(model);
    }
    connect(model, &KivoRoomStreamEconomizeTableModel::sourceChanged, this,
            &KivoRoomStreamEconomizeWidget::onSourceChanged);
}

void KivoRoomStreamEconomizeWidget::onSourceChanged()
{
    auto *table = findChild<QTableView *>(kTableName);
    if (!m_tableModel || !table)
        return;
    // Rows that are new to the table start with the header's default height, so the height is
    // applied to the whole list after each change, not just once at setup.
    for (int row = 0; row < m_tableModel->rowCount(); ++row)
        table->setRowHeight(row, kRowHeight);
}

void KivoRoomStreamEconomizeWidget::onBackToVideoClicked()
{
    // The event goes out before the action is activated, so the role and room number are read
    // before the switch starts. Without a current room the number is sent empty.
    if (KivoAnalytics *analytics = KivoCoreService::instance()->analytics()) {
        const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
        analytics->trackEventWithMap(QStringLiteral("Meetingroom_Back_Video"),
                                     {{QStringLiteral("role"), analytics->selfRoleName()},
                                      {QStringLiteral("meeting_id"), room ? room->number() : QString()}});
    }
    if (m_economizeAction)
        m_economizeAction->activate(QAction::Trigger);
}

void KivoRoomStreamEconomizeWidget::updateSources(const videoSourceVector &sources,
                                                  const videoSourceVector &unmutedSources, bool fillMode)
{
    // An empty own id matches no source, so the own source is then treated like the others.
    // Example: with own id "u1" and sources u1, i-rp-u2 and u3, u1 goes to the preview, i-rp-u2 is
    // dropped and only u3 reaches the model.
    const QString selfId = m_tableModel ? m_tableModel->selfUserId : QString();
    bool selfFound = false;
    videoSourceVector all;
    for (const QSharedPointer<KivoVideoSourceModel> &source : sources) {
        if (source && !selfId.isEmpty() && source->id() == selfId) {
            bindSelfSource(source, fillMode);
            selfFound = true;
            continue;
        }
        if (source && source->id().startsWith(kInterpreterIdPrefix, Qt::CaseSensitive))
            continue;
        all.append(source);
    }
    videoSourceVector visible;
    // The second list gets the same two filters, but the own source is merely skipped, as the
    // first loop has already bound it. Null entries pass both filters and reach setSources.
    for (const QSharedPointer<KivoVideoSourceModel> &source : unmutedSources) {
        if (source && !selfId.isEmpty() && source->id() == selfId)
            continue;
        if (source && source->id().startsWith(kInterpreterIdPrefix, Qt::CaseSensitive))
            continue;
        visible.append(source);
    }
    // When the own source is not among those passed in, the one remembered by the model keeps the
    // preview filled. If that is null as well, the preview is left without a source.
    if (!selfFound && m_tableModel)
        bindSelfSource(m_tableModel->selfSource(), fillMode);
    if (m_tableModel)
        m_tableModel->setSources(all, visible);
}

void KivoRoomStreamEconomizeWidget::bindSelfSource(const QSharedPointer<KivoVideoSourceModel> &source, bool fillMode)
{
    auto *cell = findChild<KivoRoomVideoSeatCell *>(kSelfCellName);
    if (!cell)
        return;
    // Set ahead of attachSource, which returns early for a source already attached; this way a
    // changed fill mode still takes effect for the same source, and also when there is none.
    if (KivoVideoSourcePlayer *player = cell->player())
        player->setDisplayMode(fillMode ? 2 : 1);
    cell->attachSource(source);
    KivoVideoSourcePlayerSurface *surface = cell->surface();
    if (!surface || !source)
        return;
    // Repeated on each update, even for an unchanged source, so that the overlay follows changes
    // of name, host or admin role. The preview gets no close action.
    surface->setPermissionsAction(source->action(QStringLiteral("permissions")).data());
    surface->setMuteAction(source->action(QStringLiteral("mute")).data());
    surface->setCameraAction(source->action(QStringLiteral("camera")).data());
    surface->setCloseAction(nullptr);
    surface->setObjectName(QStringLiteral("self_video_player_surface"));
    const bool isSelf = m_tableModel && source->id() == m_tableModel->selfUserId;
    surface->setUserInfo(source->id(), source->name(), isSelf, m_tableModel && m_tableModel->isHost(source->id()),
                         m_tableModel && m_tableModel->isAdmin(source->id()));
}
