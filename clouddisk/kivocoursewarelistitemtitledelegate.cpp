/*
 * Paints the title cell, reacts to the mouse on it and supplies the rename editor, all from the
 * TitleInfo the model returns for DisplayRole. paint picks a layout from completeness, cached flag
 * and state, and hands over to helpers that measure from the right edge of the text area.
 * editorEvent repeats those distances to find what was hit and answers with signals. The width of
 * a state text is stored while painting, shared by all delegates, and sets the zone for the tip,
 * so painting has to come before that test.
 */
#include "clouddisk/kivocoursewarelistitemtitledelegate.h"

#include "app/kivoiconnames.h"
#include "app/kivouitexts.h"
#include "clouddisk/kivocoursewarelistmodel.h"
#include "platform/kivoutils/kivothemer.h"

#include <QColor>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTimer>

namespace {
const int kIconInset = 6;
const int kTextInset = 6 + 24;
const int kTextRightInset = 18;
// Strip at the cell's right edge that counts as the cancel button: the 18 px right inset plus the
// 14 px circle, so this value, the inset and drawCancelButton must change together.
const int kCancelZone = 32;
const int kDotIntervalMs = 500;
// One or more characters, none of * | : " < > ? / (the backslash only escapes the colon).
const QString kNamePattern = QStringLiteral("[^*|\\:\"<>?/]+$");

int s_stateTextWidth = 0;

QColor titleCellColor(const char *name)
{
    return QColor(QLatin1String(name));
}

bool isFailedState(int state)
{
    return state == KivoDocumentModelQt::StateUploadFailed || state == KivoDocumentModelQt::StateConvertFailed;
}
} // namespace

KivoCoursewareListItemTitleDelegate::KivoCoursewareListItemTitleDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_dotTimer(new QTimer)
{
    m_dotTimer->setSingleShot(false);
    connect(m_dotTimer, &QTimer::timeout, this, &KivoCoursewareListItemTitleDelegate::TimerTimeout);
}

KivoCoursewareListItemTitleDelegate::~KivoCoursewareListItemTitleDelegate()
{
    // The timer was created without a parent, so it has to be deleted here.
    disconnect(m_dotTimer, nullptr, this, nullptr);
    delete m_dotTimer;
}

int KivoCoursewareListItemTitleDelegate::stateTextWidth()
{
    return s_stateTextWidth;
}

QString KivoCoursewareListItemTitleDelegate::dots() const
{
    return m_dots;
}

bool KivoCoursewareListItemTitleDelegate::isDotTimerActive() const
{
    return m_dotTimer->isActive();
}

// Advances the dots one step, from one to three and back to one, and stops the timer. The next
// paint of a converting row starts it again, so the animation ends by itself once no such row is
// painted.
void KivoCoursewareListItemTitleDelegate::TimerTimeout()
{
    if (m_dotTimer->isActive())
        m_dotTimer->stop();
    if (m_dots.size() == 3)
        m_dots = QStringLiteral(".");
    else
        m_dots += QLatin1Char('.');
}

// Cuts the name in the middle while the extension stays readable. For report.pdf the length is 10
// and the dot is at 6, so the tail takes 10 - 6 + 2 = 6 characters, rt.pdf, and the head gets the
// width that is left.
QString KivoCoursewareListItemTitleDelegate::elideTitle(const QString &text, const QFont &font, int maxWidth)
{
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(text) <= maxWidth)
        return text;
    const int dot = text.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return metrics.elidedText(text, Qt::ElideMiddle, maxWidth);
    const int n = text.size();
    const QString tail = text.right(qMin(n, n - dot + 2));
    const QString head = metrics.elidedText(text, Qt::ElideRight, maxWidth - metrics.horizontalAdvance(tail));
    // No room is left before the tail, so the end of the name is kept instead.
    if (head.isEmpty())
        return metrics.elidedText(text, Qt::ElideLeft, maxWidth);
    return head + tail;
}

// Base painting comes first so that the icon and text land on top of it. An incomplete document is
// laid out by its state before the cached flag is looked at; in a state without a case only its
// icon is drawn.
void KivoCoursewareListItemTitleDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                                const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    painter->save();
    const auto info = index.data(Qt::DisplayRole).value<KivoCoursewareListModel::TitleInfo>();

    const QRect iconRect = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignLeft | Qt::AlignVCenter, QSize(20, 16),
                                               option.rect.adjusted(kIconInset, 0, 0, 0));
    painter->drawPixmap(iconRect, info.icon);

    painter->setPen(index.data(Qt::ForegroundRole).value<QColor>());
    const QRect textRect = option.rect.adjusted(kTextInset, 0, -kTextRightInset, 0);

    if (!info.complete) {
        switch (info.state) {
        case KivoDocumentModelQt::StateUploadFailed:
            drawStateText(painter, option, textRect, info.title, kText_file_cell_tips_upload_fail, StateLook::Error,
                          info.errorCode);
            break;
        case KivoDocumentModelQt::StateUploading:
            drawProgress(painter, option, textRect, info.title, info.uploadProgress);
            break;
        case KivoDocumentModelQt::StateConverting:
            // Starting a running timer would restart its interval, so frequent repaints could hold
            // the dots still.
            if (!m_dotTimer->isActive())
                m_dotTimer->start(kDotIntervalMs);
            drawStateText(painter, option, textRect, info.title, kText_file_cell_tips_transcoding + m_dots,
                          StateLook::Running, info.errorCode);
            break;
        case KivoDocumentModelQt::StateConvertFailed:
            drawStateText(painter, option, textRect, info.title, kText_fill_cell_tips_transcode_fail, StateLook::Error,
                          info.errorCode);
            break;
        default:
            break;
        }
    } else if (info.cached) {
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                          elideTitle(info.title, painter->font(), textRect.width()));
    } else if (info.state == KivoDocumentModelQt::StateCaching) {
        drawProgress(painter, option, textRect, info.title, info.cacheProgress);
    } else {
        // The 18 px given up are a 6 px gap and the 12 px marker, which follows the title
        // directly: a 100 px title starting at x 30 puts the marker at x 136.
        const QString title = elideTitle(info.title, painter->font(), textRect.width() - 18);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, title);
        const int titleWidth = QFontMetrics(painter->font()).horizontalAdvance(title);
        painter->drawPixmap(QPoint(textRect.x() + titleWidth + 6, textRect.y() + (textRect.height() - 12) / 2),
                            KivoThemer::instance()->truncateIcon(kKivoIconCloudDiskFileUncached, QIcon::Normal,
                                                                 QSize(12, 12)));
    }
    painter->restore();
}

// Expects the text area, not the cell. In a cell from 0 to 300 that area ends at 282, so the
// circle spans 268 to 282 and starts where the cancel zone of editorEvent does, at 300 - 32.
void KivoCoursewareListItemTitleDelegate::drawCancelButton(QPainter *painter, const QStyleOptionViewItem &option,
                                                           const QRect &textRect)
{
    const QRect circle(textRect.x() + textRect.width() - 14, textRect.y() + (textRect.height() - 14) / 2, 14, 14);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(titleCellColor((option.state & QStyle::State_MouseOver) ? "#4f5357" : "#464a4d"));
    painter->drawEllipse(circle);
    painter->restore();
    painter->drawPixmap(circle.topLeft() + QPoint(3, 3),
                        KivoThemer::instance()->truncateIcon(kKivoIconCloudDiskCacheCancel, QIcon::Normal, QSize(8, 8)));
}

// Lays out the row from the right: the 14 px button, a 6 px gap, the 100 px track and 10 px before
// the title's limit, 130 in all. progress is a fraction from 0 to 1, because the filled width is
// progress times 100.
void KivoCoursewareListItemTitleDelegate::drawProgress(QPainter *painter, const QStyleOptionViewItem &option,
                                                       const QRect &textRect, const QString &title,
                                                       float progress) const
{
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                      elideTitle(title, painter->font(), textRect.width() - 130));
    drawCancelButton(painter, option, textRect);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    QRect track(textRect.x() + textRect.width() - 120, textRect.y() + (textRect.height() - 6) / 2, 100, 6);
    painter->setBrush(titleCellColor("#464a4d"));
    painter->drawRoundedRect(track, 6, 100, Qt::RelativeSize);
    const int filled = int(progress * 100);
    // Besides skipping an empty bar, this test keeps filled from being zero in the division below.
    if (filled > 0) {
        track.setWidth(filled);
        painter->setBrush(titleCellColor("#0a84fd"));
        // The x radius is a percentage of half the width. 600 / filled keeps it near 3 px, like
        // the track's: at 50 px it is 12 percent of 25.
        painter->drawRoundedRect(track, 600 / filled, 100, Qt::RelativeSize);
    }
    painter->restore();
}

// Draws the title and, right of it, a 12 px state text. An error text leaves 14 px at the end for
// the 10 px retry icon and a gap of 4, a running one 18 px for the 14 px button and the same gap.
// The title stops 10 px earlier in both cases, hence 24 and 28.
void KivoCoursewareListItemTitleDelegate::drawStateText(QPainter *painter, const QStyleOptionViewItem &option,
                                                        const QRect &textRect, const QString &title,
                                                        const QString &stateText, StateLook look, int errorCode) const
{
    QFont stateFont = painter->font();
    stateFont.setPixelSize(12);
    const QFontMetrics stateMetrics(stateFont);
    const bool error = look == StateLook::Error;
    // The running text is measured with all three dots, so its left edge stays put while they
    // change.
    const int width = error ? stateMetrics.horizontalAdvance(stateText)
                            : stateMetrics.horizontalAdvance(kText_file_cell_tips_transcoding + QStringLiteral("..."));
    s_stateTextWidth = width;

    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                      elideTitle(title, painter->font(), textRect.width() - (error ? 24 : 28) - width));
    if (error && errorCode < KivoDocumentModelQt::ErrorEncrypted) {
        painter->drawPixmap(QPoint(textRect.x() + textRect.width() - 10, textRect.y() + (textRect.height() - 10) / 2),
                            KivoThemer::instance()->truncateIcon(kKivoIconCloudDiskFailedAndReload, QIcon::Normal,
                                                                 QSize(10, 10)));
    } else if (!error) {
        drawCancelButton(painter, option, textRect);
    }

    QRect stateRect = textRect;
    stateRect.setLeft(textRect.x() + textRect.width() - width - (error ? 14 : 18));
    painter->save();
    painter->setFont(stateFont);
    painter->setPen(titleCellColor(error ? "#ff0101" : "#0a84fd"));
    painter->drawText(stateRect, Qt::AlignLeft | Qt::AlignVCenter, stateText);
    painter->restore();
}

// Left presses are consumed here, so the base class does not see them. Other mouse events show or
// hide the tip and then go on to the base class; moves with no button down arrive only when the
// view tracks the mouse.
bool KivoCoursewareListItemTitleDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                                      const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const bool mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
        || event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::MouseMove;
    if (!mouse)
        return QStyledItemDelegate::editorEvent(event, model, option, index);

    const auto *mouseEvent = static_cast<QMouseEvent *>(event);
    const auto info = index.data(Qt::DisplayRole).value<KivoCoursewareListModel::TitleInfo>();
    const int right = option.rect.x() + option.rect.width();
    const int x = mouseEvent->pos().x();

    if (event->type() == QEvent::MouseButtonPress && mouseEvent->button() == Qt::LeftButton) {
        // A failed row can be retried but not opened: a press outside the retry zone, or with a
        // code from ErrorEncrypted up, emits nothing and is still consumed.
        if (isFailedState(info.state)) {
            const int failWidth = option.fontMetrics.horizontalAdvance(kText_file_cell_tips_upload_fail);
            if (info.errorCode < KivoDocumentModelQt::ErrorEncrypted && x >= right - (failWidth + kCancelZone))
                emit reUploadRequest(index);
        } else if (x >= right - kCancelZone) {
            if (info.state == KivoDocumentModelQt::StateUploading || info.state == KivoDocumentModelQt::StateConverting)
                emit cancelUploadRequest(index);
            else if (info.state == KivoDocumentModelQt::StateCaching)
                emit cancelCacheRequest(index);
            else
                emit itemOpenRequest(index);
        } else {
            emit itemOpenRequest(index);
        }
        return true;
    }

    if (x >= right - s_stateTextWidth && isFailedState(info.state)
        && info.errorCode >= KivoDocumentModelQt::ErrorEncrypted)
        emit popupTip(QPoint(right - s_stateTextWidth, option.rect.y()), info.errorCode);
    else
        emit hideTip();
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

QWidget *KivoCoursewareListItemTitleDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                                           const QModelIndex &index) const
{
    auto *editor = new QLineEdit(parent);
    editor->setAttribute(Qt::WA_MacShowFocusRect, false);
    editor->setObjectName(QStringLiteral("item_title_editor"));
    editor->setValidator(new QRegularExpressionValidator(QRegularExpression(kNamePattern), parent));

    if (!index.data(Qt::DisplayRole).value<KivoCoursewareListModel::TitleInfo>().isFolder) {
        // The extension of a file stays as it is: the cursor and the selection stop at the dot.
        connect(editor, &QLineEdit::cursorPositionChanged, editor, [editor](int, int position) {
            if (editor->hasSelectedText())
                return;
            const QString text = editor->text();
            const int dot = text.lastIndexOf(QLatin1Char('.'));
            // setCursorPosition emits this signal again, now with position equal to dot, and the
            // test ends the loop. A leading dot, as in .txt, is not treated as the start of an
            // extension.
            if (dot >= 1 && !text.mid(dot).isEmpty() && position > dot)
                editor->setCursorPosition(dot);
        });
        connect(editor, &QLineEdit::selectionChanged, editor, [editor]() {
            const int dot = editor->text().lastIndexOf(QLatin1Char('.'));
            if (dot <= 0 || !editor->hasSelectedText())
                return;
            const int start = editor->selectionStart();
            int length = editor->selectedText().size();
            if (start + length <= dot)
                return;
            // Selecting all of report.pdf gives start 0 and length 10; the loop shortens it to 6,
            // up to the dot. The new selection calls this handler once more, which returns at the
            // check above.
            while (length > 0 && start + length > dot)
                --length;
            editor->setSelection(start, length);
        });
    }
    return editor;
}

// The list model returns nothing for EditRole, so the base version would open an empty editor; the
// title is taken from TitleInfo.
void KivoCoursewareListItemTitleDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setText(index.data(Qt::DisplayRole).value<KivoCoursewareListModel::TitleInfo>().title);
}

// Changes no title itself: KivoCoursewareListModel answers EditRole with a renameRequest. An
// unchanged name is passed on too.
void KivoCoursewareListItemTitleDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                                       const QModelIndex &index) const
{
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        model->setData(index, line->text(), Qt::EditRole);
}

void KivoCoursewareListItemTitleDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                               const QModelIndex &) const
{
    // 30 matches kTextInset, so the editor opens where the title starts; a 40 px row puts the 26
    // px box 7 px down.
    editor->setGeometry(option.rect.x() + 30, option.rect.y() + (option.rect.height() - 26) / 2, 242, 26);
}
