/*
 * Models one shared courseware: it reads its file, whiteboard and creator data from the attached
 * sharing module and keeps the page position and current sheet in step with the room. Position and
 * sheet travel together in one number, the module's reserved value, packed by boxValue and
 * unpacked by unboxValue. Page turns run through replaceable functions and setScrolledPos to a
 * publish function, while room changes return through the module's reservedChanged signal. A
 * module must be attached before a position can be read or published, and the model must be held
 * by a QSharedPointer, since the page functions receive a weak reference to it.
 */
#include "courseware/kivocoursewaremodel.h"

#include "courseware/kivocoursewarefactory.h"
#include "courseware/kivocoursewaremodelprivate.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivowhiteboard/kivowhiteboardmanager.h"
#include "platform/oscompat/kivolog.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"

#include <QMetaType>
#include <QStringList>

#include <algorithm>

namespace {

const char *const kModule = "Courseware";

// These names are the keys of the action map and also become the object names of the actions made
// by ensureAction.
const QString kPrevPage = QStringLiteral("prev_page");
const QString kNextPage = QStringLiteral("next_page");
const QString kSkipPage = QStringLiteral("skip_page");
const QString kCurrentPage = QStringLiteral("current_page");
const QString kPageCount = QStringLiteral("page_count");
const QString kExcel = QStringLiteral("excel");

// Keys of the map kept as the data of the excel action; setExcelParams copies these five keys and
// ignores others in its argument.
const QString kIsExist = QStringLiteral("is_exist");
const QString kSheetList = QStringLiteral("sheet_list");
const QString kCurSheetIndex = QStringLiteral("cur_sheet_index");
const QString kCurSheetText = QStringLiteral("cur_sheet_text");
const QString kSkipScrollTop = QStringLiteral("excel_skip_scroll_top");

// Sections of the module's content and extra information; they must match the keys under which the
// factory's parsers store the objects.
const QString kFileMetadata = QStringLiteral("file_metadata");
const QString kWhiteboardMetadata = QStringLiteral("whiteboard_metadata");
const QString kSharingParams = QStringLiteral("sharing_params");

// Compared with the "file_type" of the file metadata; the sheet handling in this model depends on
// it.
const int kFileTypeSheet = 4;
// Bits 17 to 21 of a boxed reserved value: the sheet.
const int kSheetShift = 17;
// Five bits, so sheet indexes 0 to 31.
const uint kSheetMask = 0x1F;
// The low 17 bits hold the vertical position, up to 131071, directly below the sheet bits.
const uint kScrollMask = 0x1FFFF;
// The 17 low bits plus the 5 sheet bits: a horizontal position starts above both.
const int kPageShift = 22;
// Tested against the permissions given to connectActions; without this bit the page actions exist
// but triggering them turns no page.
const uint kPermissionTurnPages = 0x2;

// Returns null when the service, engine or manager is absent. The result is a bare pointer that
// holds no reference to the room, so use it at once and do not store it.
KivoRoomModelQt *currentRoomOf(KivoRoomService *room)
{
    KivoRoomEngine *engine = room ? room->roomEngine() : nullptr;
    KivoRoomManager *manager = engine ? engine->roomManager() : nullptr;
    return manager ? manager->currentRoom().data() : nullptr;
}

QString actionText(const QSharedPointer<QAction> &action)
{
    return action ? action->text() : QString();
}

} // namespace

// --- private part --------------------------------------------------------------------------------

KivoCoursewareModelPrivate::KivoCoursewareModelPrivate(KivoCoursewareModel *model, bool closable)
    : q(model)
    , closable(closable)
{
}

// Falls back to the plain position when no text function is set, so an empty function is allowed
// here.
QString KivoCoursewareModelPrivate::pageText(uint position) const
{
    return QString::number(pageTextFunc ? pageTextFunc(position, q->weakModel()) : static_cast<int>(position));
}

// Updates the local display without publishing anything. The flag holds back only
// scrollValueChanged_p; the current-page action is updated either way. The signal goes out first,
// so a directly connected slot still finds the old position in the action.
void KivoCoursewareModelPrivate::setScrolledPosInner(uint unboxValue, bool isBlockSignal)
{
    if (!isBlockSignal)
        emit scrollValueChanged_p(unboxValue);
    const QSharedPointer<QAction> current = actions.value(kCurrentPage);
    if (!current)
        return;
    // With an external notifier connected, the text belongs to onCurrentPageTextChangeNotified;
    // writing it here would overwrite the page that the notifier reported.
    if (!pageTextConnection)
        current->setText(pageText(unboxValue));
    current->setData(unboxValue);
}

// The short form is the silent one: no scrollValueChanged_p.
void KivoCoursewareModelPrivate::setScrolledPosInner(uint unboxValue)
{
    setScrolledPosInner(unboxValue, true);
}

// Takes over a value coming from the room: first the sheet, then the position. Scroll mode and
// file type must already be known, because they decide how the bits are read; attachSharingModule
// therefore runs init before calling this.
void KivoCoursewareModelPrivate::onSharingModuleModelReservedChanged(
    QSharedPointer<KivoSharingModuleModelQt> moduleModel, uint boxValue)
{
    if (!moduleModel)
        return;
    const uint value = KivoCoursewareModel::unboxValue(scrollMode, boxValue);
    if (fileType == kFileTypeSheet && actions.contains(kExcel)) {
        const QVariantMap before = q->excelParams();
        QVariantMap params = before;
        const QStringList sheets = params.value(kSheetList).toStringList();
        const uint sheet = (boxValue >> kSheetShift) & kSheetMask;
        params[kCurSheetIndex] = sheet;
        // The sheet list may still be empty or shorter than the index; then the index is stored
        // and the earlier sheet text stays.
        if (sheet < static_cast<uint>(sheets.size()))
            params[kCurSheetText] = sheets.at(static_cast<int>(sheet));
        if (params != before) {
            // Tells onExcelAtionChanged to keep the current position; otherwise following a sheet
            // change from the room would send the courseware back to position 0.
            params[kSkipScrollTop] = true;
            // The flag works because setExcelParams changes the action's data and so runs
            // onExcelAtionChanged before it returns. It marks the turn as the room's, so that the
            // drawings are dropped locally and not cleared for the room again.
            sheetFromRoom = true;
            q->setExcelParams(params);
            sheetFromRoom = false;
        }
    }
    KIVO_LOG(kModule, "[%s][%s] courseware: %s scroll value changed, box value: %u to unbox value: %u",
             qUtf8Printable(moduleModel->title()), boxValue, value);
    setScrolledPosInner(value, false);
}

// Runs on each changed signal of the excel action, not just on a new sheet, which is why
// setActionsEnabled blocks that signal. It announces the sheet and publishes it with position 0,
// or with the current position when the skip flag is set.
void KivoCoursewareModelPrivate::onExcelAtionChanged()
{
    if (fileType != kFileTypeSheet || !actions.contains(kExcel))
        return;
    const QVariantMap params = actions.value(kExcel)->data().toMap();
    emit q->excelParamsChanged(params);
    emit q->excelCurrentSheetChanged(params.value(kCurSheetText).toString());
    // Forced, because a new sheet has to be published even when the position is already 0: the
    // sheet index is part of the same boxed value.
    q->setScrolledPos(0, true, params.value(kSkipScrollTop).toBool());
    // Drawings belong to one sheet: another sheet starts without them. The member who turned to
    // it clears them in the room too, so that they do not come back (the canvas made again, or
    // following the room); a turn that came from the room was cleared there by its member. A
    // change that keeps the sheet (its list filled in) keeps the drawings.
    const int sheet = params.value(kCurSheetIndex).toInt();
    if (sheet == shownSheet)
        return;
    // Recorded before the lookup below, so a turn made while the factory does not list the
    // courseware is not treated as a new one later.
    shownSheet = sheet;
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    KivoCoursewareFactory *factory = room ? room->coursewareFactory() : nullptr;
    const CoursewareModel listed = factory ? factory->queryCourseware(q->id()) : CoursewareModel();
    if (!listed)
        return;
    if (!sheetFromRoom) {
        listed->clearCanvas();
    } else if (listed->hasWhiteboard()) {
        if (const WhiteboardCanvas board = listed->canvas())
            board->dropGraphics();
    }
}

// Changes the visible text alone; the action's data keeps the real position, which may differ from
// the page number shown.
void KivoCoursewareModelPrivate::onCurrentPageTextChangeNotified(int displayText)
{
    if (const QSharedPointer<QAction> current = actions.value(kCurrentPage))
        current->setText(QString::number(displayText));
}

// Starts from the position in the module, not from the one in the action. By default position 5
// goes to 4, and position 1 is refused because the check wants more than 1. An empty check or
// position function turns the flip off.
void KivoCoursewareModelPrivate::flipPrevPage()
{
    if (!canFlipPrevFunc || !prevPosFunc)
        return;
    const uint cur = q->scrolledPos();
    if (!canFlipPrevFunc(cur, q->weakModel()))
        return;
    // The function returns an int, and a negative result would wrap to a huge position. The
    // default returns current - 1 and relies on the check above having refused 0 and 1.
    const uint target = static_cast<uint>(prevPosFunc(cur, q->weakModel()));
    KIVO_LOG(kModule, "[%s][%s] %s flip prev page triggerd, cur: %u, prev: %u", qUtf8Printable(q->displayName()),
             cur, target);
    finishFlip(cur, target, false);
}

// The mirror of flipPrevPage: with 10 pages the default check lets 9 go to 10 and refuses to leave
// 10. With a page count of 0 it refuses every position.
void KivoCoursewareModelPrivate::flipNextPage()
{
    if (!canFlipNextFunc || !nextPosFunc)
        return;
    const uint cur = q->scrolledPos();
    if (!canFlipNextFunc(cur, q->weakModel()))
        return;
    const uint target = static_cast<uint>(nextPosFunc(cur, q->weakModel()));
    KIVO_LOG(kModule, "[%s][%s] %s flip next page triggerd, cur: %u, next: %u", qUtf8Printable(q->displayName()),
             cur, target);
    finishFlip(cur, target, false);
}

// The wanted page is read from the data of the skip action, so the caller must set that data
// before triggering it. The check sees the page number; the position function then turns it into a
// position.
void KivoCoursewareModelPrivate::skipPage()
{
    if (!canSkipFunc || !skipPosFunc)
        return;
    const QSharedPointer<QAction> skip = actions.value(kSkipPage);
    if (!skip)
        return;
    bool isNumber = false;
    const int page = skip->data().toInt(&isNumber);
    // Missing or non-numeric data is ignored. A negative page becomes a very large unsigned
    // number, -1 turning into 4294967295, which the default check rejects as beyond the page count
    // unless the count is itself that large.
    if (!isNumber || !canSkipFunc(static_cast<uint>(page), q->weakModel()))
        return;
    const uint cur = q->scrolledPos();
    const uint target = static_cast<uint>(skipPosFunc(static_cast<uint>(page), q->weakModel()));
    KIVO_LOG(kModule, "[%s][%s] %s skip to page triggerd, cur: %u, target: %u", qUtf8Printable(q->displayName()),
             cur, target);
    finishFlip(cur, target, true);
}

// Publishes the target and settles the display. The unforced setScrolledPos writes the target into
// the current-page action silently, so success must be signalled here. A target equal to the
// current position also counts as success.
void KivoCoursewareModelPrivate::finishFlip(uint current, uint target, bool skip)
{
    if (q->setScrolledPos(target, false, false)) {
        emit scrollValueChanged_p(target);
        return;
    }
    if (skip)
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] skip failed, roll back to curValue");
    else
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] flip failed, roll back to curValue");
    // The action already shows the target by now, so the old position is written back, this time
    // with the signal, to bring listeners back as well.
    emit flipPageFailed_p();
    setScrolledPosInner(current, false);
}

// --- model ---------------------------------------------------------------------------------------

KivoCoursewareModel::KivoCoursewareModel(bool closable, QObject *parent)
    : QObject(parent)
    , d(new KivoCoursewareModelPrivate(this, closable))
{
    // Installs the defaults without calling weakModel, since no QSharedPointer refers to the
    // object yet during construction.
    resetPageFunctions();
}

KivoCoursewareModel::~KivoCoursewareModel()
{
    if (d->pageTextConnection)
        QObject::disconnect(d->pageTextConnection);
    delete d;
}

void KivoCoursewareModel::registerMetaType()
{
    qRegisterMetaType<CoursewareModel>("CoursewareModel");
}

// Packs position and sheet for publishing. Horizontal, position 3, sheet 2: (3 << 5 | 2) = 98, and
// 98 << 17 = 12845056. Vertical, position 500, sheet 2: 500 + 262144 = 262644. Other modes store
// the bare position and drop the sheet.
uint KivoCoursewareModel::boxValue(int scrollMode, uint position, uint sheetIndex)
{
    // Only 32 sheets fit; a larger index must not spill into the position.
    const uint sheet = sheetIndex & kSheetMask;
    // The position starts at bit 22, which leaves 10 bits of a 32-bit value: horizontal positions
    // above 1023 lose their upper bits.
    if (scrollMode == ScrollModeHorizontal)
        return ((position << 5) | sheet) << kSheetShift;
    if (scrollMode == ScrollModeVertical)
        return (position & kScrollMask) | (sheet << kSheetShift);
    return position;
}

// Recovers the position alone; the sheet is read separately from bits 17 to 21. It must be given
// the mode used for packing: 12845056 >> 22 is 3 in horizontal mode, and 262644 & 0x1FFFF is 500
// in vertical mode.
uint KivoCoursewareModel::unboxValue(int scrollMode, uint box)
{
    if (scrollMode == ScrollModeHorizontal)
        return box >> kPageShift;
    if (scrollMode == ScrollModeVertical)
        return box & kScrollMask;
    return box;
}

KivoCoursewareModelPrivate *KivoCoursewareModel::privateModel() const
{
    return d;
}

// The const_cast is needed because sharedFromThis on a const object gives a pointer to const. The
// result is null unless a QSharedPointer owns the model.
KivoCoursewareModel::WeakModel KivoCoursewareModel::weakModel() const
{
    return const_cast<KivoCoursewareModel *>(this)->sharedFromThis().toWeakRef();
}

// Replaces the module and reloads the state from it. A null module just detaches: the fields and
// actions read earlier stay. Connections to both this and d are cut, so that the old module can no
// longer move the position.
void KivoCoursewareModel::attachSharingModule(SharingModuleModel module)
{
    if (d->module) {
        QObject::disconnect(d->module.data(), nullptr, this, nullptr);
        QObject::disconnect(d->module.data(), nullptr, d, nullptr);
    }
    d->module = module;
    if (!module)
        return;
    KIVO_LOG(kModule, "[%s][%s] attach sharing module:%s", qUtf8Printable(module->idString()));
    // Remembers whether the excel action is new, because its changed signal must be connected
    // once; a second connection on a later attach would publish each sheet change twice.
    const bool hadExcel = d->actions.contains(kExcel);
    ensureAction(kExcel);
    // Must come before the reserved value is applied: init reads the file type and scroll mode
    // that decide how that value is decoded.
    init();
    d->onSharingModuleModelReservedChanged(module, module->reserved());
    connect(module.data(), &KivoSharingModuleModelQt::reservedChanged, d,
            &KivoCoursewareModelPrivate::onSharingModuleModelReservedChanged);
    if (!hadExcel) {
        // Done before the connection below, so filling in the first values publishes nothing. The
        // sheet index is left out on purpose here: setExcelParams keeps the one just taken from
        // the room.
        setExcelParams({{kIsExist, d->fileType == kFileTypeSheet},
                        {kSheetList, QStringList()},
                        {kSkipScrollTop, false}});
        connect(d->actions.value(kExcel).data(), &QAction::changed, d, &KivoCoursewareModelPrivate::onExcelAtionChanged);
    }
    // The sheet found on attaching counts as already shown, so its drawings are kept; clearing
    // starts with the next change of sheet.
    d->shownSheet = excelParams().value(kCurSheetIndex).toInt();
}

SharingModuleModel KivoCoursewareModel::sharingModule() const
{
    return d->module;
}

// Copies the module's metadata into the model. A field is overwritten when its key is present, so
// a later call with partial content keeps the earlier values. The page count is the exception: it
// is worked out anew each time.
void KivoCoursewareModel::init()
{
    const SharingModuleModel module = d->module;
    if (!module) {
        KIVO_LOG(kModule, "[%s][%s] sharing module is null");
        return;
    }
    QString title = module->title();
    // Removes the marker wherever it occurs, "Canvas_Notes" becoming "Notes", and writes the
    // result back to the module, so other holders of the module see the changed title too.
    title.remove(QStringLiteral("Canvas_"));
    module->setTitle(title);

    const QVariantMap file = module->contentParams(kFileMetadata);
    if (file.contains(QStringLiteral("file_type")))
        d->fileType = file.value(QStringLiteral("file_type")).toInt();
    if (file.contains(QStringLiteral("file_id")))
        d->fileId = file.value(QStringLiteral("file_id")).toString();
    if (file.contains(QStringLiteral("file_name")))
        d->fileName = file.value(QStringLiteral("file_name")).toString();
    if (file.contains(QStringLiteral("docs_file_id")))
        d->docsFileId = file.value(QStringLiteral("docs_file_id")).toString();
    if (file.contains(QStringLiteral("share_token")))
        d->shareToken = file.value(QStringLiteral("share_token")).toString();
    // Taken as a pair; a width without a height leaves the earlier size in place.
    if (file.contains(QStringLiteral("width")) && file.contains(QStringLiteral("height")))
        d->documentSize = QSize(file.value(QStringLiteral("width")).toInt(), file.value(QStringLiteral("height")).toInt());

    const QVariantMap board = module->contentParams(kWhiteboardMetadata);
    if (board.contains(QStringLiteral("canvas_name")))
        d->canvasName = board.value(QStringLiteral("canvas_name")).toString();

    // Order of precedence: the installed count function, the file metadata, the whiteboard
    // metadata, and otherwise 0, which setPageCount displays as 1.
    const QString pageCountKey = QStringLiteral("page_count");
    uint count = 0;
    if (d->pageCountFunc)
        count = d->pageCountFunc(weakModel());
    else if (file.contains(pageCountKey))
        count = file.value(pageCountKey).toUInt();
    else if (board.contains(pageCountKey))
        count = board.value(pageCountKey).toUInt();
    setPageCount(count);

    const QVariantMap sharing = module->extraInfoParams(kSharingParams);
    if (sharing.contains(QStringLiteral("creator_id")))
        d->creatorId = sharing.value(QStringLiteral("creator_id")).toString();
    if (sharing.contains(QStringLiteral("creator_name")))
        d->creatorName = sharing.value(QStringLiteral("creator_name")).toString();
    if (sharing.contains(QStringLiteral("creator_role")))
        d->creatorRole = sharing.value(QStringLiteral("creator_role")).toInt();
    if (sharing.contains(QStringLiteral("default_style"))) {
        const QVariantMap style = sharing.value(QStringLiteral("default_style")).toMap();
        if (style.contains(QStringLiteral("scroll_mode")))
            d->scrollMode = style.value(QStringLiteral("scroll_mode")).toInt();
        if (style.contains(QStringLiteral("payload"))) {
            const QString payload = style.value(QStringLiteral("payload")).toString();
            // "pdf" in any letter case gives 2 and any other payload 1; payloadType answers 0
            // instead when there is no document.
            d->payloadType = payload.compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0 ? 2 : 1;
        }
    }

    // Placed after the style has been read, because the direction follows the scroll mode. A
    // canvas that cannot be found yet is skipped here and gets its direction when init runs again.
    if (hasWhiteboard()) {
        if (const WhiteboardCanvas board = canvas()) {
            if (d->scrollMode == ScrollModePage)
                board->ignoreContentDirection(true);
            else
                board->setContentDirection((d->scrollMode & ScrollModeVertical) ? Qt::Vertical : Qt::Horizontal);
        }
    }
    // Silent, since this is loading and not a page turn; it refreshes the page text and data for
    // the scroll mode just read.
    d->setScrolledPosInner(unboxValue(d->scrollMode, module->reserved()), true);
}

// Creates the page actions, fills in position and count, and lets the triggers turn pages if
// permitted. A second call does nothing, even with other permissions, until disconnectActions has
// run.
void KivoCoursewareModel::connectActions(uint permissions)
{
    if (d->actionsConnected)
        return;
    ensureAction(kPrevPage);
    ensureAction(kNextPage);
    ensureAction(kSkipPage);
    const uint position = d->module ? unboxValue(d->scrollMode, d->module->reserved()) : 0;
    const QSharedPointer<QAction> current = ensureAction(kCurrentPage);
    current->setData(position);
    if (!d->pageTextConnection)
        current->setText(d->pageText(position));
    setPageCount(d->pageCountFunc ? d->pageCountFunc(weakModel()) : d->pageCount);
    if (permissions & kPermissionTurnPages) {
        // The handlers hold a weak reference, so a connected action does not keep the model alive.
        // Using d as the context ends the connections with it and lets disconnectActions find them
        // by receiver.
        const WeakModel weak = weakModel();
        const QList<QPair<QString, void (KivoCoursewareModelPrivate::*)()>> flips = {
            {kPrevPage, &KivoCoursewareModelPrivate::flipPrevPage},
            {kNextPage, &KivoCoursewareModelPrivate::flipNextPage},
            {kSkipPage, &KivoCoursewareModelPrivate::skipPage}};
        for (const auto &flip : flips) {
            const QSharedPointer<QAction> action = d->actions.value(flip.first);
            if (!action)
                continue;
            const auto procedure = flip.second;
            connect(action.data(), &QAction::triggered, d, [weak, procedure]() {
                const CoursewareModel model = weak.toStrongRef();
                if (model)
                    (model->d->*procedure)();
            });
        }
    }
    d->actionsConnected = true;
}

// Cuts just the connections that lead to d. The actions stay in the map, and connections made to
// them by others keep working.
void KivoCoursewareModel::disconnectActions()
{
    if (!d->actionsConnected)
        return;
    for (const QString &name : {kPrevPage, kNextPage, kSkipPage}) {
        if (const QSharedPointer<QAction> action = d->actions.value(name))
            QObject::disconnect(action.data(), nullptr, d, nullptr);
    }
    d->actionsConnected = false;
}

QString KivoCoursewareModel::id() const
{
    return d->module ? d->module->idString() : QString();
}

// Falls back to the canvas name while no module is attached.
QString KivoCoursewareModel::displayName() const
{
    return d->module ? d->module->title() : d->canvasName;
}

QString KivoCoursewareModel::creatorId() const { return d->creatorId; }
QString KivoCoursewareModel::creatorName() const { return d->creatorName; }
int KivoCoursewareModel::creatorRole() const { return d->creatorRole; }
int KivoCoursewareModel::fileType() const { return d->fileType; }
QString KivoCoursewareModel::fileId() const { return d->fileId; }
QString KivoCoursewareModel::fileName() const { return d->fileName; }
QString KivoCoursewareModel::docsFileId() const { return d->docsFileId; }
QString KivoCoursewareModel::shareToken() const { return d->shareToken; }
QSize KivoCoursewareModel::documentSize() const { return d->documentSize; }
QString KivoCoursewareModel::canvasName() const { return d->canvasName; }

bool KivoCoursewareModel::hasDocument() const
{
    return d->module && !d->module->contentParams(kFileMetadata).isEmpty();
}

bool KivoCoursewareModel::hasWhiteboard() const
{
    return d->module && !d->module->contentParams(kWhiteboardMetadata).isEmpty();
}

int KivoCoursewareModel::scrollMode() const { return d->scrollMode; }

int KivoCoursewareModel::payloadType() const
{
    return hasDocument() ? d->payloadType : 0;
}

uint KivoCoursewareModel::pageCount() const { return d->pageCount; }

// Derived from the module's reserved value, not from the current-page action. A position written
// locally by setScrolledPos therefore does not show here until the module itself changes.
uint KivoCoursewareModel::scrolledPos() const
{
    return d->module ? unboxValue(d->scrollMode, d->module->reserved()) : 0;
}

bool KivoCoursewareModel::isEnabled() const { return d->enabled; }

void KivoCoursewareModel::setEnabled(bool enable)
{
    if (d->enabled == enable)
        return;
    d->enabled = enable;
    emit d->enableChanged_p(enable);
}

bool KivoCoursewareModel::isClosable() const { return d->closable; }
bool KivoCoursewareModel::isDelayClosed() const { return d->delayClosed; }
void KivoCoursewareModel::setDelayClosed(bool delayClosed) { d->delayClosed = delayClosed; }

bool KivoCoursewareModel::isCurrentSharing() const
{
    KivoRoomModelQt *room = currentRoomOf(KivoCoreService::instance()->roomService());
    return room && room->currentSharingModuleId() == id();
}

QSharedPointer<QAction> KivoCoursewareModel::action(const QString &name) const
{
    return d->actions.value(name);
}

// Returns the existing action or creates it, so the result is not null. The action has no parent:
// the shared pointers alone own it, and a holder may outlive the model.
QSharedPointer<QAction> KivoCoursewareModel::ensureAction(const QString &name)
{
    QSharedPointer<QAction> action = d->actions.value(name);
    if (!action) {
        action.reset(new QAction(nullptr));
        action->setObjectName(name);
        d->actions.insert(name, action);
    }
    return action;
}

QVariantMap KivoCoursewareModel::excelParams() const
{
    const QSharedPointer<QAction> excel = d->actions.value(kExcel);
    return excel ? excel->data().toMap() : QVariantMap();
}

QString KivoCoursewareModel::toString() const
{
    // Built piece by piece: names may hold "%1"-like text.
    const QString created = QString::number(d->module ? d->module->createdTime() : quint64(0));
    return QStringLiteral("{ id: ") + id() + QStringLiteral(", creator:{ id: ") + d->creatorId
           + QStringLiteral(", name: ") + d->creatorName + QStringLiteral(", role: ") + QString::number(d->creatorRole)
           + QStringLiteral(", time: ") + created + QStringLiteral("}, display name: ") + displayName()
           + QStringLiteral(", document:{ type: ") + QString::number(d->fileType) + QStringLiteral(", name: ")
           + d->fileName + QStringLiteral(" }, canvas name:{ ") + d->canvasName + QStringLiteral(" },scrolled mode: ")
           + QString::number(d->scrollMode) + QStringLiteral(", isDelayClosed: ") + QString::number(d->delayClosed ? 1 : 0)
           + QStringLiteral(", current page:") + actionText(d->actions.value(kCurrentPage))
           + QStringLiteral(", page count:") + actionText(d->actions.value(kPageCount)) + QStringLiteral(" }");
}

// Looks the canvas up on first need and keeps it once found; a miss is tried again on the next
// call. While one is kept, a changed canvas name does not cause a new lookup.
WhiteboardCanvas KivoCoursewareModel::canvas()
{
    if (!hasWhiteboard())
        return WhiteboardCanvas();
    if (!d->canvas)
        d->canvas = KivoWhiteboardManager::instance()->queryCanvas(d->canvasName);
    return d->canvas;
}

// True as well for a courseware without a whiteboard, since there is nothing to wait for.
bool KivoCoursewareModel::isCanvasReady()
{
    return !hasWhiteboard() || canvas();
}

void KivoCoursewareModel::clearCanvas()
{
    if (!hasWhiteboard())
        return;
    if (const WhiteboardCanvas board = canvas())
        board->clearGraphics();
}

void KivoCoursewareModel::undoCanvas()
{
    if (!hasWhiteboard())
        return;
    if (const WhiteboardCanvas board = canvas())
        board->undo();
}

// Does no refreshing itself; it passes the request on to whoever listens to refreshRequest_p.
void KivoCoursewareModel::requestRefresh(bool canvasOnly)
{
    emit d->refreshRequest_p(canvasOnly);
}

void KivoCoursewareModel::setActionsEnabled(bool enabled)
{
    const QSharedPointer<QAction> excel = d->actions.value(kExcel);
    // Enabling or disabling a QAction emits changed, which for the excel action would run
    // onExcelAtionChanged and publish a position. The former blocking state is put back
    // afterwards, in case a caller had already blocked it.
    const bool wasBlocked = excel ? excel->blockSignals(true) : false;
    for (const QSharedPointer<QAction> &action : qAsConst(d->actions))
        action->setEnabled(enabled);
    if (excel)
        excel->blockSignals(wasBlocked);
}

void KivoCoursewareModel::setPageCount(uint count)
{
    d->pageCount = count;
    // An unknown count is stored as 0 but displayed as 1. The default checks use the stored 0, so
    // next and skip stay refused while the display reads one page.
    const uint shown = count == 0 ? 1 : count;
    const QSharedPointer<QAction> action = ensureAction(kPageCount);
    action->blockSignals(false);
    action->setText(QString::number(shown));
    action->setData(shown);
}

// Shows the position locally, then publishes it with the sheet. Being there already returns true
// without publishing unless forced; otherwise the publish function's answer is returned. With
// keepCurrent the value is ignored and the current position goes out again, which is how a new
// sheet is sent: vertical position 500 moving to sheet 2 publishes 262644.
bool KivoCoursewareModel::setScrolledPos(uint value, bool force, bool keepCurrent)
{
    if (!d->module)
        return false;
    const uint oldBox = d->module->reserved();
    const uint cur = unboxValue(d->scrollMode, oldBox);
    uint target = cur;
    if (!keepCurrent) {
        if (cur == value && !force)
            return true;
        target = value;
    }
    // Only a forced change signals from here; finishFlip sends its own signal once it knows the
    // outcome.
    d->setScrolledPosInner(target, !force);
    // Other file types send sheet 0, so the sheet bits stay empty for them.
    const uint sheet = d->fileType == kFileTypeSheet ? excelParams().value(kCurSheetIndex).toUInt() : 0;
    const uint newBox = boxValue(d->scrollMode, target, sheet);
    // The display is already changed at this point. A caller that gets false has to restore it, as
    // finishFlip does.
    return d->publishFunc ? d->publishFunc(oldBox, newBox, weakModel()) : false;
}

// Lets another object supply the page text. The signal is given in SIGNAL() form and must carry an
// int. A null sender hands the text back to the model, which writes it at the next position
// update.
void KivoCoursewareModel::setCurrentPageTextNotifier(QObject *sender, const char *signal)
{
    if (d->pageTextConnection)
        QObject::disconnect(d->pageTextConnection);
    // Cleared explicitly, because whether this connection is set decides who writes the page text.
    d->pageTextConnection = QMetaObject::Connection();
    if (sender)
        d->pageTextConnection = connect(sender, signal, d, SLOT(onCurrentPageTextChangeNotified(int)));
}

// Merges the given keys into the stored map; missing ones keep their values, and a missing index
// starts at 0. With the list "A", "B" and nothing else stored, the result is index 0 and text "A".
void KivoCoursewareModel::setExcelParams(const QVariantMap &params)
{
    const QSharedPointer<QAction> excel = ensureAction(kExcel);
    const QVariantMap before = excel->data().toMap();
    QVariantMap cur = before;
    // The skip flag holds for a single change and is not carried over from the last one. A call
    // that differs from the stored map in this flag alone therefore still counts as a change.
    cur[kSkipScrollTop] = false;
    for (const QString &key : {kIsExist, kCurSheetText, kCurSheetIndex, kSheetList, kSkipScrollTop}) {
        if (params.contains(key))
            cur[key] = params.value(key);
        else if (key == kCurSheetIndex && !cur.contains(kCurSheetIndex))
            cur[kCurSheetIndex] = 0;
    }
    const QStringList sheets = cur.value(kSheetList).toStringList();
    if (!sheets.isEmpty() && cur.value(kCurSheetText).toString().isEmpty())
        cur[kCurSheetText] = sheets.first();
    // Setting the data triggers onExcelAtionChanged, which publishes to the room, so an unchanged
    // map must not get that far.
    if (cur != before)
        excel->setData(cur);
}

// The defaults count positions from 1 and treat position and page number as the same. Each
// function gets the model as a weak reference and refuses if it is gone, apart from the plain
// arithmetic ones, which do not use it.
void KivoCoursewareModel::resetPageFunctions()
{
    d->pageTextFunc = [](uint position, WeakModel) { return static_cast<int>(position); };
    d->pageCountFunc = PageCountFunc();
    d->prevPosFunc = [](uint current, WeakModel) { return static_cast<int>(current) - 1; };
    d->nextPosFunc = [](uint current, WeakModel) { return static_cast<int>(current) + 1; };
    d->skipPosFunc = [](uint page, WeakModel) { return static_cast<int>(page); };
    d->canFlipPrevFunc = [](uint current, WeakModel model) { return !model.isNull() && current > 1; };
    d->canFlipNextFunc = [](uint current, WeakModel model) {
        const CoursewareModel strong = model.toStrongRef();
        return strong && current < strong->pageCount();
    };
    d->canSkipFunc = [](uint page, WeakModel model) {
        const CoursewareModel strong = model.toStrongRef();
        return strong && page >= 1 && page <= strong->pageCount();
    };
    // Publishes through the factory under the module's id and ignores the old value. It returns
    // false when the model, the room service or the factory is missing, which makes finishFlip
    // roll back.
    d->publishFunc = [](uint, uint newBox, WeakModel model) {
        const CoursewareModel strong = model.toStrongRef();
        if (!strong)
            return false;
        KivoRoomService *room = KivoCoreService::instance()->roomService();
        KivoCoursewareFactory *factory = room ? room->coursewareFactory() : nullptr;
        return factory && factory->setReserved(strong->id(), newBox);
    };
}

// Applied to the current position at once and silently, as the position itself has not moved.
void KivoCoursewareModel::setPageTextFunc(PageTextFunc func)
{
    d->pageTextFunc = std::move(func);
    d->setScrolledPosInner(scrolledPos(), true);
}

// An empty function is ignored and the former one stays. Once set, it takes precedence over the
// metadata in init and connectActions, but it is asked only at such moments, so a later change of
// the count needs another call.
void KivoCoursewareModel::setPageCountFunc(PageCountFunc func)
{
    if (!func)
        return;
    d->pageCountFunc = std::move(func);
    setPageCount(d->pageCountFunc(weakModel()));
}

// Passing an empty function disables that direction, because the flip methods return early without
// one; the same holds for the check and skip setters below.
void KivoCoursewareModel::setFlipPosFunc(bool previous, PosFunc func)
{
    (previous ? d->prevPosFunc : d->nextPosFunc) = std::move(func);
}

void KivoCoursewareModel::setCanFlipPageFunc(bool previous, CheckFunc func)
{
    (previous ? d->canFlipPrevFunc : d->canFlipNextFunc) = std::move(func);
}

void KivoCoursewareModel::setSkipPosFunc(PosFunc func)
{
    d->skipPosFunc = std::move(func);
}

void KivoCoursewareModel::setCanSkipFunc(CheckFunc func)
{
    d->canSkipFunc = std::move(func);
}

// --- open-sync -----------------------------------------------------------------------------------

void KivoCoursewareModel::startOpenSync(QVector<QString> members)
{
    if (d->openSyncRunning) {
        d->openSyncMembers.clear();
        d->openedMembers.clear();
    }
    // The state must be set before the update below, which returns at once if no sync is running
    // and stays silent if it is marked finished.
    d->openSyncRunning = true;
    d->openSyncMembers = members;
    d->openSyncFinished = false;
    updateOpenSyncMembers(members);
}

// Drops members whose wait state is not 0. Ids that the room does not know are kept, and without a
// room the list stays as it is.
void KivoCoursewareModel::removeWaitingMembers(QVector<QString> &ids) const
{
    KivoRoomModelQt *room = currentRoomOf(KivoCoreService::instance()->roomService());
    if (!room)
        return;
    ids.erase(std::remove_if(ids.begin(), ids.end(),
                             [room](const QString &id) {
                                 const UserModel member = room->queryMember(id);
                                 return member && member->waitState() != 0;
                             }),
              ids.end());
}

// Adjusts a running sync to the members now present: "B", "A", "A" becomes "A", "B", and opened
// members who have left are dropped. Both lists go through the same filters, so the opened ones
// stay a subset of the expected ones.
void KivoCoursewareModel::updateOpenSyncMembers(QVector<QString> members)
{
    if (!d->openSyncRunning)
        return;
    // The expected members become the sorted set of those present.
    QVector<QString> expected = members;
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    d->openSyncMembers = expected;
    d->openedMembers.erase(std::remove_if(d->openedMembers.begin(), d->openedMembers.end(),
                                          [&members](const QString &id) { return !members.contains(id); }),
                           d->openedMembers.end());
    removeWaitingMembers(d->openedMembers);
    removeWaitingMembers(d->openSyncMembers);
    std::sort(d->openedMembers.begin(), d->openedMembers.end());
    if (d->openSyncFinished)
        return;
    emit openSyncChanged(d->openedMembers.size(), d->openSyncMembers.size());
    // Comparing sizes is enough because the opened members are a subset without duplicates. Two
    // empty lists count as complete too.
    if (d->openedMembers.size() == d->openSyncMembers.size())
        emit openSyncFinished();
}

// Records a member's report. One who was not expected is added to both lists, so the opened count
// cannot pass the total: with "A" of "A", "B" opened, a report from "C" gives 2 of 3.
void KivoCoursewareModel::addOpenedMember(const QString &userId)
{
    if (!d->openSyncRunning)
        return;
    bool changed = false;
    if (!d->openSyncMembers.contains(userId)) {
        d->openSyncMembers.append(userId);
        changed = true;
    }
    if (!d->openedMembers.contains(userId)) {
        d->openedMembers.append(userId);
        changed = true;
    }
    const bool complete = d->openedMembers.size() == d->openSyncMembers.size();
    // Ends the sync before the signals go out, so their handlers already see isOpenSyncing as
    // false and later reports are ignored. A repeated report that changes nothing stops here
    // unless the counts match.
    if (complete)
        d->openSyncRunning = false;
    else if (!changed)
        return;
    if (d->openSyncFinished)
        return;
    emit openSyncChanged(d->openedMembers.size(), d->openSyncMembers.size());
    if (complete)
        emit openSyncFinished();
}

void KivoCoursewareModel::refreshOpenSyncState()
{
    if (d->openSyncRunning && !d->openSyncFinished)
        emit openSyncChanged(0, d->openSyncMembers.size());
}

// Silences the sync signals while the lists are still kept up to date. Emitting openSyncFinished
// does not set this flag; it holds until startOpenSync resets it.
void KivoCoursewareModel::setOpenSyncFinished()
{
    d->openSyncFinished = true;
}

bool KivoCoursewareModel::isOpenSyncing() const { return d->openSyncRunning; }
bool KivoCoursewareModel::isOpenSyncFinished() const { return d->openSyncFinished; }
int KivoCoursewareModel::openSyncTotalCount() const { return d->openSyncMembers.size(); }
int KivoCoursewareModel::openSyncOpenedCount() const { return d->openedMembers.size(); }
