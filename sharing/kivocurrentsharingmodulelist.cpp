/*
 * Turns mouse, key and wheel input on the table into calls and signals of the model it shows; the
 * view keeps no rows itself. A mouse release first stores its position, then the base class emits
 * clicked, and onClicked uses that position to choose between pausing and activating the row.
 * Return takes a second path straight to activation, while mouse moves just report a row to the
 * model. Both of these paths look the model up afresh and give up when it is missing or read-only.
 */
#include "sharing/kivocurrentsharingmodulelist.h"

#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/oscompat/kivolog.h"
#include "sharing/kivocurrentsharingmodulelistdelegate.h"
#include "sharing/kivocurrentsharingmodulelistmodel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

const char *const kModule = "CurrentSharingList";
constexpr int kRowHeight = 36;
// The pause icon of the own media file's row: its left edge (title width 172 + 52) and width.
constexpr int kPauseIconLeft = 224;
constexpr int kPauseIconWidth = 20;

} // namespace

KivoCurrentSharingModuleList::KivoCurrentSharingModuleList(QWidget *parent)
    : QTableView(parent)
{
    setObjectName(QStringLiteral("table_opened_courseware"));
    setShowGrid(false);
    setSortingEnabled(false);
    setCornerButtonEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    verticalHeader()->hide();
    // Although hidden, the vertical header still decides the row heights: in Fixed mode the rows
    // keep the default section size set next.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *scrollBar = new KivoFloatScrollBar(Qt::Vertical, this, QStringLiteral("floatscrollbar_room"));
    scrollBar->setFixedWidth(6);
    scrollBar->setPosOffset(QPoint(0, 0));
    connect(this, &QAbstractItemView::clicked, this, &KivoCurrentSharingModuleList::onClicked);
    setAttribute(Qt::WA_MouseTracking);
}

KivoCurrentSharingModuleList::~KivoCurrentSharingModuleList() = default;

void KivoCurrentSharingModuleList::onClicked(QModelIndex index)
{
    auto *listModel = qobject_cast<KivoCurrentSharingModuleListModel *>(model());
    if (!listModel) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] invalid list model = null");
        return;
    }
    if (listModel->isReadOnly()) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] list is read only now");
        return;
    }
    const int row = index.row();
    const SharingModuleModel module = listModel->moduleAt(row);
    if (!module) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] invalid sharing module from list, row: %d", row);
        return;
    }
    const uint type = module->type();
    const bool mediaFile = type == kKivoSharingModuleTypeVideo || type == 2;
    auto *painter = qobject_cast<KivoCurrentSharingModuleListDelegate *>(itemDelegate());
    // The painter must be this list's own delegate with a writable model set on it, since it draws
    // the pause icon only then; when one of these tests fails, the click counts as activation.
    if (mediaFile && painter && painter->model() && !painter->model()->isReadOnly()
        && row == listModel->selfMediaFileRow()) {
        const int h = rowHeight(row);
        const QRect pauseArea(kPauseIconLeft, row * h, kPauseIconWidth, h);
        if (pauseArea.contains(m_lastReleasePos)) {
            KIVO_LOG(kModule, "[%s][%s] row: %d, mediaFilePauseTriggered", row);
            emit listModel->mediaFilePauseTriggered(row);
            return;
        }
    }
    KIVO_LOG(kModule, "[%s][%s] row: %d, activateTriggered", row);
    emit listModel->activateTriggered(row);
    m_lastReleasePos = QPoint(0, 0);
}

void KivoCurrentSharingModuleList::keyReleaseEvent(QKeyEvent *event)
{
    // QWidget's handler marks the event as ignored, so Return still travels on to the parent
    // widget after this view has used it.
    QWidget::keyReleaseEvent(event);
    if (!isEnabled())
        return;
    auto *listModel = qobject_cast<KivoCurrentSharingModuleListModel *>(model());
    if (!listModel) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] invalid list model = null");
        return;
    }
    if (listModel->isReadOnly()) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] list is read only now");
        return;
    }
    // Only the main Return key without modifiers counts: the keypad's Enter arrives as Key_Enter
    // and is left alone, as is Shift+Return.
    if (event->key() != Qt::Key_Return || event->modifiers() != Qt::NoModifier)
        return;
    QItemSelectionModel *selection = selectionModel();
    if (!selection || !selection->hasSelection())
        return;
    const QModelIndexList rows = selection->selectedRows(0);
    if (rows.isEmpty())
        return;
    // If several rows are selected, just the first one returned is activated.
    const int row = rows.first().row();
    KIVO_LOG(kModule, "[%s][%s] key return on row: %d, emit doubleClicked for active", row);
    emit listModel->activateTriggered(row);
}

void KivoCurrentSharingModuleList::mouseMoveEvent(QMouseEvent *event)
{
    QAbstractItemView::mouseMoveEvent(event);
    // rowAt gives -1 below the last row, which clears the hover row.
    if (auto *listModel = qobject_cast<KivoCurrentSharingModuleListModel *>(model()))
        listModel->setHoverRow(rowAt(event->pos().y()));
    event->accept();
}

void KivoCurrentSharingModuleList::mouseReleaseEvent(QMouseEvent *event)
{
    // Stored before the base call, because that call emits clicked and so runs onClicked at once;
    // stored afterwards, it would leave onClicked testing the position of the previous release.
    m_lastReleasePos = event->pos();
    QAbstractItemView::mouseReleaseEvent(event);
}

bool KivoCurrentSharingModuleList::eventFilter(QObject *watched, QEvent *event)
{
    Q_UNUSED(watched)
    if (event->type() != QEvent::Wheel)
        return false;
    auto *wheel = static_cast<QWheelEvent *>(event);
    const QScrollBar *bar = verticalScrollBar();
    // The turn along its main axis, as the single wheel delta of older events.
    const QPoint angle = wheel->angleDelta();
    const int delta = qAbs(angle.x()) > qAbs(angle.y()) ? angle.x() : angle.y();
    // A delta of -120 with the bar at its maximum is swallowed, while the same turn in mid-list
    // passes on. When all rows fit, minimum equals maximum, so both directions are swallowed.
    const bool atTop = delta >= 0 && bar->value() <= bar->minimum();
    const bool atBottom = delta < 0 && bar->value() >= bar->maximum();
    if (atTop || atBottom) {
        event->accept();
        return true;
    }
    return false;
}
