#include "tests/support/kivotextfit.h"

#include "tests/support/kivopaintedtexts.h"

#ifndef KIVO_UTILS_UPGRADE_NAMESPACE
#include "app/kivointerfacelanguage.h"
#endif
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"

#include <QAbstractButton>
#include <QAction>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QScrollBar>
#include <QHash>
#include <QSet>
#include <QTextEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QtMath>
#include <QToolButton>
#include <QTranslator>

// The check serves the upgrade program's tests too, whose widget library lives in a namespace.
#ifdef KIVO_UTILS_UPGRADE_NAMESPACE
using Kivo::Upgrade::KivoThemer;
using Kivo::Upgrade::KivoToolButton;
#endif

namespace {

// The translation file of a catalogue ("dovan", "kivoutil", ...) in a language.
QString translatorPath(const QString &name, const QString &code)
{
#ifdef KIVO_UTILS_UPGRADE_NAMESPACE
    // The upgrade program loads its catalogues from the same resource folder as the client.
    return QStringLiteral(":locale/%1_%2").arg(name, code);
#else
    return KivoInterfaceLanguage::translatorPath(name, code);
#endif
}

QList<QTranslator *> &installedTranslators()
{
    static QList<QTranslator *> translators;
    return translators;
}

// Keys of the UI text table whose text in the current language differs from the key.
QHash<QString, QString> &keysWithTexts()
{
    static QHash<QString, QString> keys;
    return keys;
}

// How far a letter's antialiased edge may reach past the room its advance was given.
const int kInkEdge = 2;

// The texts of the UI text table in the current language.
QSet<QString> &tableTexts()
{
    static QSet<QString> texts;
    return texts;
}

void fillKeys()
{
    QHash<QString, QString> &keys = keysWithTexts();
    keys.clear();
    tableTexts().clear();
#define RILO_UI_TEXT(key)                                                                                              \
    if (kText_##key != QLatin1String(#key))                                                                            \
        keys.insert(QStringLiteral(#key), kText_##key);                                                                \
    tableTexts().insert(kText_##key.trimmed());
#include "app/kivouitexts_list.inc"
#undef RILO_UI_TEXT
}

// The widget's object name, or the nearest named ancestor's name and the widget's class.
QString pathOf(const QWidget *widget, const QWidget *window)
{
    if (!widget->objectName().isEmpty())
        return widget->objectName();
    QStringList parts{QString::fromLatin1(widget->metaObject()->className())};
    for (const QWidget *p = widget->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (!p->objectName().isEmpty()) {
            parts.prepend(p->objectName());
            break;
        }
    }
    return parts.join(QLatin1Char('/'));
}

QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

const QChar kEllipsis(0x2026);

QString plainText(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument doc;
    doc.setHtml(text);
    return doc.toPlainText();
}

// The text without a trailing ellipsis ("…" or "..."), and whether it had one.
QString withoutEllipsis(const QString &text, bool *had)
{
    QString t = text.trimmed();
    *had = true;
    if (t.endsWith(kEllipsis))
        return t.left(t.size() - 1).trimmed();
    if (t.endsWith(QLatin1String("...")))
        return t.left(t.size() - 3).trimmed();
    *had = false;
    return t;
}

// Whether a widget shows `shown` as a part of its whole text: it ends in an ellipsis and the
// whole (the widget's own text, or its tool tip) is longer and starts with what remains.
bool isShortened(const QString &shown, const QString &full, const QString &toolTip)
{
    if (shown != full && !full.isEmpty())
        return true;
    bool had = false;
    const QString kept = withoutEllipsis(shown, &had);
    if (!had)
        return false;
    const QString tip = plainText(toolTip);
    return !tip.isEmpty() && tip != shown && tip.startsWith(kept);
}

// The characters that a shortened text still shows.
int keptCharacters(const QString &shown)
{
    bool had = false;
    return withoutEllipsis(shown, &had).size();
}

// Room a single-line or wrapped text needs vertically: full lines above, the em of the last line
// (the ink of a line stays within its em; the line spacing below it is not drawn).
int neededHeight(const QFontMetrics &fm, int lines, int pixelSize)
{
    return qMax(0, lines - 1) * fm.lineSpacing() + pixelSize;
}

int pixelSizeOf(const QFont &font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * 96.0 / 72.0);
}

// The width a widget gives its text: a label's contents, a tool button's text place, a field's
// text between its margins.
int textRoom(const QWidget *w)
{
    if (auto *label = qobject_cast<const QLabel *>(w))
        return label->contentsRect().width() - 2 * label->margin() - qMax(0, label->indent());
    if (auto *tool = qobject_cast<const KivoToolButton *>(w))
        return tool->textRect().width();
    if (auto *edit = qobject_cast<const QLineEdit *>(w))
        return edit->contentsRect().width() - edit->textMargins().left() - edit->textMargins().right() - 4;
    return w->contentsRect().width();
}

struct Need
{
    QSize size;  // what the text needs
    QRect place; // where it is drawn, in the widget's coordinates
};

// What a label's text needs, in its contents rectangle.
Need labelNeed(const QLabel *label)
{
    QRect cr = label->contentsRect();
    const int margin = label->margin();
    cr.adjust(margin, margin, -margin, -margin);
    const QFontMetrics fm(label->font());
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0)
        indent = fm.horizontalAdvance(QLatin1Char('x')) / 2 - margin;
    if (indent > 0) {
        const Qt::Alignment align = label->alignment();
        if (align & Qt::AlignLeft)
            cr.setLeft(cr.left() + indent);
        if (align & Qt::AlignRight)
            cr.setRight(cr.right() - indent);
        if (align & Qt::AlignTop)
            cr.setTop(cr.top() + indent);
        if (align & Qt::AlignBottom)
            cr.setBottom(cr.bottom() - indent);
    }
    const QString text = label->text();
    const bool rich = label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    Need need;
    if (rich) {
        QTextDocument doc;
        doc.setDefaultFont(label->font());
        doc.setDocumentMargin(0);
        doc.setHtml(text);
        if (label->wordWrap())
            doc.setTextWidth(cr.width());
        const int lines = qMax(1, doc.lineCount());
        need.size = QSize(qCeil(doc.idealWidth()), neededHeight(fm, lines, pixelSizeOf(label->font())));
    } else {
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect bounds = fm.boundingRect(cr, flags, text);
        const int lines = qMax(1, qRound(double(bounds.height()) / fm.lineSpacing()));
        need.size = QSize(bounds.width(), neededHeight(fm, lines, pixelSizeOf(label->font())));
    }
    need.place = QStyle::alignedRect(label->layoutDirection(), label->alignment(), need.size, cr);
    return need;
}

// The text part of a push button, check box or radio button as its style lays it out.
Need buttonNeed(const QAbstractButton *button)
{
    const QFontMetrics fm(button->font());
    const QString text = button->text();
    Need need;
    need.size = QSize(fm.horizontalAdvance(text), pixelSizeOf(button->font()));
    if (!button->icon().isNull())
        need.size.rwidth() += button->iconSize().width() + 4;
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = text;
    opt.icon = button->icon();
    opt.iconSize = button->iconSize();
    QRect room = button->rect();
    if (qobject_cast<const QCheckBox *>(button))
        room = button->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, button);
    else if (qobject_cast<const QRadioButton *>(button))
        room = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, button);
    else if (auto *push = qobject_cast<const QPushButton *>(button)) {
        if (push->isFlat())
            opt.features |= QStyleOptionButton::Flat;
        room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
    }
    need.place = QStyle::alignedRect(button->layoutDirection(), Qt::AlignCenter, need.size, room);
    if (qobject_cast<const QCheckBox *>(button) || qobject_cast<const QRadioButton *>(button))
        need.place.moveLeft(room.left());
    // The place may be larger than the room; the caller compares the two.
    need.place = QRect(need.place.topLeft(), need.size);
    if (need.size.width() > room.width() + 1 || need.size.height() > room.height() + 1)
        need.place = QRect(); // does not fit its own room
    return need;
}

// A rectangle of the widget is clipped by an ancestor (up to the window or a scroll area's
// viewport) when it reaches out of the ancestor's rectangle; the viewport itself clips along the
// directions its area does not scroll in.
const QWidget *clippingAncestor(const QWidget *widget, const QRect &place, const QWidget *window)
{
    QRect r = place;
    const QWidget *w = widget;
    while (w && w != window && w->parentWidget()) {
        const QWidget *parent = w->parentWidget();
        r.translate(w->pos());
        const QRect room = parent->rect().adjusted(-1, -1, 1, 1);
        // A scroll area's viewport cuts off only along a direction it does not scroll in.
        const auto *area = qobject_cast<const QAbstractScrollArea *>(parent->parentWidget());
        if (area && area->viewport() == parent) {
            const bool across = area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                && (r.left() < room.left() || r.right() > room.right());
            const bool down = area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                && (r.top() < room.top() || r.bottom() > room.bottom());
            return across || down ? parent : nullptr;
        }
        if (!room.contains(r))
            return parent;
        w = parent;
    }
    return nullptr;
}

QString sizeText(const QSize &s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

// Whether the text is one that a widget of the window holds whole, or a line of it (a wrapped
// text is drawn line by line): its own text, tool tip or place-holder, a combo box's item, a
// menu's action, a text field's content, or a text of the UI text table. An ellipsis that the
// text itself ends in ("Refreshing...") is then no sign of a shortened text.
bool isHeldWhole(const QString &painted, const QWidget *window)
{
    const QString text = painted.trimmed();
    if (tableTexts().contains(text))
        return true;
    for (const QString &t : qAsConst(tableTexts()))
        if (t.contains(text))
            return true;
    QList<const QWidget *> widgets{window};
    for (const QWidget *w : window->findChildren<QWidget *>())
        widgets << w;
    for (const QWidget *w : qAsConst(widgets)) {
        QStringList held{plainText(w->toolTip()).trimmed()};
        if (auto *label = qobject_cast<const QLabel *>(w))
            held << plainText(label->text()).trimmed();
        else if (auto *button = qobject_cast<const QAbstractButton *>(w))
            held << button->text().trimmed();
        else if (auto *edit = qobject_cast<const QLineEdit *>(w))
            held << edit->text().trimmed() << edit->placeholderText().trimmed();
        else if (auto *combo = qobject_cast<const QComboBox *>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                held << combo->itemText(i).trimmed();
        } else if (auto *menu = qobject_cast<const QMenu *>(w)) {
            for (const QAction *action : menu->actions())
                held << action->text().trimmed();
        } else if (auto *document = qobject_cast<const QTextEdit *>(w)) {
            held << document->toPlainText();
        }
        for (const QString &h : qAsConst(held))
            if (h.contains(text))
                return true;
    }
    return false;
}

// The first of the widget and its ancestors (up to the window) whose rectangle does not hold the
// ink, or null. A letter's antialiased edge may reach two pixels past the advance that widths are
// measured by; that much is not counted.
const QWidget *cuttingWidget(const QWidget *widget, const QRect &ink, const QWidget *window)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QRect r(w->mapTo(window, QPoint()), w->size());
        if (!r.adjusted(-kInkEdge, -kInkEdge, kInkEdge, kInkEdge).contains(ink))
            return w;
        if (w == window)
            break;
    }
    return nullptr;
}

// Whether a widget that cuts the ink is a scroll area's viewport (or the area) that scrolls in
// the direction the ink reaches out to.
bool scrollsTowards(const QWidget *cutter, const QRect &ink, const QWidget *window)
{
    const QAbstractScrollArea *area = qobject_cast<const QAbstractScrollArea *>(cutter);
    if (!area)
        area = qobject_cast<const QAbstractScrollArea *>(cutter->parentWidget());
    if (!area)
        return false;
    const QRect r(cutter->mapTo(window, QPoint()), cutter->size());
    const bool across = ink.left() < r.left() - 1 || ink.right() > r.right() + 1;
    const bool down = ink.top() < r.top() - 1 || ink.bottom() > r.bottom() + 1;
    const auto scrolls = [](const QScrollBar *bar, Qt::ScrollBarPolicy policy) {
        return policy != Qt::ScrollBarAlwaysOff && bar && bar->maximum() > bar->minimum();
    };
    return (!across || scrolls(area->horizontalScrollBar(), area->horizontalScrollBarPolicy()))
           && (!down || scrolls(area->verticalScrollBar(), area->verticalScrollBarPolicy()));
}

bool isAncestorOf(const QWidget *ancestor, const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w == ancestor)
            return true;
    return false;
}

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

QStringList KivoTextFit::languages()
{
    return {QStringLiteral("zh_CN"), QStringLiteral("zh_TW"), QStringLiteral("en"), QStringLiteral("ja"),
            QStringLiteral("ko")};
}

void KivoTextFit::installLanguage(const QString &code)
{
    for (QTranslator *old : installedTranslators()) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
    installedTranslators().clear();
    for (const char *name : {"dovan", "kivoutil", "emoji", "qt"}) {
        // Owned by the application, so that the last language's translators end with it.
        auto *translator = new QTranslator(qApp);
        translator->load(translatorPath(QString::fromLatin1(name), code), QString(), QString(), QString());
        QCoreApplication::installTranslator(translator);
        installedTranslators() << translator;
    }
    initUiTexts();
    fillKeys();
    // As the program's start-up applies the skin.
    KivoThemer *themer = KivoThemer::instance();
    QApplication::setFont(themer->applicationFont());
    qApp->setStyleSheet(themer->applicationStyleSheet());
    themer->applyTextRoles();
}

QVector<KivoTextFit::Problem> KivoTextFit::problems(QWidget *window, const QString &windowName,
                                                    const QString &language, const QStringList &elidedOnPurpose)
{
    QVector<Problem> found;
    const auto report = [&](const QWidget *w, const QString &text, const QString &what) {
        const QString path = pathOf(w, window);
        Problem p;
        p.key = QStringList{windowName, language, path, oneLine(text)}.join(QLatin1Char('|'));
        p.message = QStringLiteral("%1 %2 [%3]: \"%4\" %5").arg(windowName, path, language, oneLine(text), what);
        for (const Problem &known : qAsConst(found))
            if (known.key == p.key)
                return;
        found << p;
    };
    const auto checkKey = [&](const QWidget *w, const QString &text) {
        if (keysWithTexts().contains(text))
            report(w, text, QStringLiteral("is a key of the text table shown instead of its text \"%1\"")
                                .arg(keysWithTexts().value(text)));
    };
    // A shortened text: a fault unless the widget shortens on purpose and leaves enough of it.
    // Returns whether the text was shortened (reported or allowed).
    const auto checkShortened = [&](const QWidget *w, const QString &shown, const QString &full,
                                    const QString &toolTip) {
        if (!isShortened(shown, full, toolTip))
            return false;
        const QString whole = shown != full && !full.isEmpty() ? full : plainText(toolTip);
        if (!elidedOnPurpose.contains(pathOf(w, window)))
            report(w, whole, QStringLiteral("is shortened to \"%1\" (%2 wide)").arg(shown).arg(w->width()));
        else if (keptCharacters(shown) < 3)
            report(w, whole, QStringLiteral("is shortened to \"%1\", too little of it is left (%2 wide)")
                                 .arg(shown)
                                 .arg(w->width()));
        else if (const int room = textRoom(w); w->fontMetrics().horizontalAdvance(whole) <= room)
            report(w, whole, QStringLiteral("is shortened to \"%1\" though its place holds the whole (%2 of %3 px)")
                                 .arg(shown)
                                 .arg(w->fontMetrics().horizontalAdvance(whole))
                                 .arg(room));
        return true;
    };
    const auto checkPlace = [&](const QWidget *w, const QString &text, const Need &need, const QRect &room) {
        if (!need.place.isValid()) {
            report(w, text, QStringLiteral("needs %1, has %2").arg(sizeText(need.size), sizeText(room.size())));
            return;
        }
        if (const QWidget *clip = clippingAncestor(w, need.place, window))
            report(w, text, QStringLiteral("is cut off by %1 (needs %2 at %3,%4, the parent is %5)")
                                .arg(pathOf(clip, window), sizeText(need.size))
                                .arg(w->mapTo(clip, need.place.topLeft()).x())
                                .arg(w->mapTo(clip, need.place.topLeft()).y())
                                .arg(sizeText(clip->size())));
    };
    const auto checkField = [&](const QWidget *w, const QString &text) {
        if (const QWidget *clip = clippingAncestor(w, w->rect(), window))
            report(w, text, QStringLiteral("the field is cut off by %1 (%2 wide at %3, the parent is %4)")
                                .arg(pathOf(clip, window))
                                .arg(w->width())
                                .arg(w->mapTo(clip, QPoint()).x())
                                .arg(sizeText(clip->size())));
    };

    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *w : qAsConst(widgets)) {
        if (!w->isVisible() || w->width() <= 0 || w->height() <= 0 || w->window() != window->window())
            continue;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            const QString text = label->text();
            if (text.trimmed().isEmpty())
                continue;
            checkKey(w, text);
            if (checkShortened(w, plainText(text), plainText(text), label->toolTip()))
                continue;
            QRect cr = label->contentsRect();
            Need need = labelNeed(label);
            const QRect room = cr.adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
            if (need.size.width() > room.width() + 1 || need.size.height() > room.height() + 1)
                need.place = QRect();
            checkPlace(w, text, need, room);
            const bool rich = label->textFormat() == Qt::RichText
                || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
            // A wrapped label laid out narrower than it may be: a short name stacked word by
            // word on three lines or more, where the label's largest width holds it in two.
            if (!rich && label->wordWrap() && label->maximumWidth() < QWIDGETSIZE_MAX) {
                const QFontMetrics fm(label->font());
                const auto lines = [&fm, &text](int width) {
                    const QRect bounds = fm.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, text);
                    return qMax(1, qRound(double(bounds.height()) / fm.lineSpacing()));
                };
                const int widest = label->maximumWidth() - (label->width() - room.width());
                const int shown = lines(room.width());
                if (shown >= 3 && lines(widest) <= 2)
                    report(w, text, QStringLiteral("wraps onto %1 lines in %2 px, its largest width (%3) holds it in %4")
                                        .arg(shown)
                                        .arg(room.width())
                                        .arg(label->maximumWidth())
                                        .arg(lines(widest)));
            }
            // The ink of a one-line text where the label draws it: a label lower than the font's
            // line centres the line and cuts what reaches out above or below (descenders).
            if (!rich && !label->wordWrap() && !text.contains(QLatin1Char('\n')) && need.place.isValid()) {
                const QFontMetrics fm(label->font());
                int top = room.top();
                if (label->alignment() & Qt::AlignVCenter)
                    top = room.top() + (room.height() - fm.height()) / 2;
                else if (label->alignment() & Qt::AlignBottom)
                    top = room.bottom() + 1 - fm.height();
                const QRect ink = fm.tightBoundingRect(text).translated(0, top + fm.ascent());
                if (ink.top() < -1 || ink.bottom() > label->height())
                    report(w, text, QStringLiteral("its letters reach out of the label (ink %1 to %2, the label is %3 high)")
                                        .arg(ink.top())
                                        .arg(ink.bottom())
                                        .arg(label->height()));
            }
        } else if (auto *tool = qobject_cast<KivoToolButton *>(w)) {
            const QString text = tool->text();
            if (text.trimmed().isEmpty())
                continue;
            checkKey(w, text);
            const QString shown = tool->shownText();
            if (checkShortened(w, shown, text, tool->toolTip()) && shown != text)
                continue;
            if (tool->isMenuArrowEnabled() && !tool->rect().contains(tool->menuArrowRect()))
                report(w, text, QStringLiteral("its menu arrow lies outside the button (%1,%2 %3 in %4)")
                                    .arg(tool->menuArrowRect().x())
                                    .arg(tool->menuArrowRect().y())
                                    .arg(sizeText(tool->menuArrowRect().size()), sizeText(tool->size())));
            const QFontMetrics fm(tool->font());
            Need need;
            need.size = QSize(fm.horizontalAdvance(shown), pixelSizeOf(tool->font()));
            need.place = QStyle::alignedRect(tool->layoutDirection(), Qt::AlignCenter, need.size, tool->rect());
            need.place.setWidth(qMin(need.place.width(), tool->width()));
            if (need.size.height() > tool->height() + 1)
                need.place = QRect();
            checkPlace(w, text, need, tool->rect());
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            const QString text = button->text();
            if (text.trimmed().isEmpty())
                continue;
            checkKey(w, text);
            if (checkShortened(w, text, text, button->toolTip()))
                continue;
            Need need;
            if (qobject_cast<QPushButton *>(button) || qobject_cast<QCheckBox *>(button)
                || qobject_cast<QRadioButton *>(button)) {
                need = buttonNeed(button);
            } else {
                const QFontMetrics fm(button->font());
                need.size = QSize(fm.horizontalAdvance(text), pixelSizeOf(button->font()));
                auto *qtool = qobject_cast<QToolButton *>(button);
                if (qtool && qtool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !button->icon().isNull())
                    need.size.rwidth() += button->iconSize().width() + 4;
                need.place = QStyle::alignedRect(button->layoutDirection(), Qt::AlignCenter, need.size, button->rect());
                if (need.size.width() > button->width() + 1 || need.size.height() > button->height() + 1)
                    need.place = QRect();
            }
            checkPlace(w, text, need, button->rect());
            // A check box or radio button centres its line in its contents and its own rectangle
            // cuts what reaches out below (descenders) or above.
            if ((qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button)) && need.place.isValid()
                && !text.contains(QLatin1Char('\n'))) {
                const QFontMetrics fm(button->font());
                QStyleOptionButton opt;
                opt.initFrom(button);
                opt.text = text;
                const QRect room = button->style()->subElementRect(
                    qobject_cast<QCheckBox *>(button) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents,
                    &opt, button);
                const int top = room.top() + (room.height() - fm.height()) / 2;
                const QRect ink = fm.tightBoundingRect(text).translated(0, top + fm.ascent());
                if (ink.top() < -1 || ink.bottom() > button->height())
                    report(w, text, QStringLiteral("its letters reach out of the button (ink %1 to %2, the button is %3 high)")
                                        .arg(ink.top())
                                        .arg(ink.bottom())
                                        .arg(button->height()));
            }
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            // A field shows its text in its own width; the field itself must not be cut off.
            const QString text = combo->currentText();
            checkField(w, text);
            if (!text.isEmpty() && !combo->isEditable()) {
                QStyleOptionComboBox opt;
                opt.initFrom(combo);
                opt.currentText = text;
                opt.editable = false;
                const QRect field =
                    combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
                const int need = combo->fontMetrics().horizontalAdvance(text);
                if (need > field.width())
                    report(w, text, QStringLiteral("needs %1 wide, the field shows %2").arg(need).arg(field.width()));
            }
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            const QString text = edit->text().isEmpty() ? edit->placeholderText() : edit->text();
            checkField(w, text);
            if (text.isEmpty())
                continue;
            checkKey(w, text);
            if (checkShortened(w, text, text, edit->toolTip()))
                continue;
            // A read-only field or a place-holder shows the whole text, or a read-only field the
            // beginning of a text that its tool tip holds.
            if (!edit->isReadOnly() && !edit->text().isEmpty())
                continue;
            const QMargins margins = edit->textMargins();
            const int room = edit->contentsRect().width() - margins.left() - margins.right() - 4;
            const int need = edit->fontMetrics().horizontalAdvance(text);
            if (need > room && !(edit->isReadOnly() && plainText(edit->toolTip()) == text))
                report(w, text, QStringLiteral("needs %1 wide, the field shows %2").arg(need).arg(room));
        } else if (auto *list = qobject_cast<QListWidget *>(w)) {
            // Rows drawn by the view: the text with the style's margins in the row's rectangle.
            const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
            for (int i = 0; i < list->count(); ++i) {
                const QListWidgetItem *item = list->item(i);
                if (item->isHidden() || item->text().isEmpty())
                    continue;
                checkKey(w, item->text());
                const QRect row = list->visualItemRect(item);
                const int need = list->fontMetrics().horizontalAdvance(item->text()) + 2 * margin
                    + (item->icon().isNull() ? 0 : list->iconSize().width() + margin);
                if (need > row.width())
                    report(w, item->text(), QStringLiteral("row %1 needs %2 wide, has %3").arg(i).arg(need).arg(row.width()));
            }
        } else if (auto *view = qobject_cast<QListView *>(w)) {
            // Rows of a plain list (a combo box's open list): the text in the place the style
            // (with a style sheet's item padding) leaves it in the row.
            QAbstractItemModel *model = view->model();
            if (!model)
                continue;
            const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
            const QFontMetrics fm(view->font());
            for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
                if (view->isRowHidden(r))
                    continue;
                const QModelIndex index = model->index(r, view->modelColumn(), view->rootIndex());
                const QString text = index.data(Qt::DisplayRole).toString();
                if (text.isEmpty())
                    continue;
                checkKey(w, text);
                QStyleOptionViewItem option;
                option.initFrom(view);
                option.rect = view->visualRect(index);
                option.text = text;
                option.font = view->font();
                option.features |= QStyleOptionViewItem::HasDisplay;
                option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
                option.index = index;
                const QRect place = view->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
                const int need = fm.horizontalAdvance(text) + 2 * margin;
                if (need > place.width())
                    report(w, text, QStringLiteral("row %1 needs %2 wide, has %3").arg(r).arg(need).arg(place.width()));
            }
        } else if (auto *table = qobject_cast<QTableView *>(w)) {
            // Cells that the view draws from the model's display texts: the text between the
            // item's margins, wrapped where the view wraps, in the part of the cell that the
            // view shows (a column that reaches past a view that does not scroll across is cut).
            QAbstractItemModel *model = table->model();
            if (!model || qobject_cast<const QListWidget *>(w))
                continue;
            const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
            const int grid = table->showGrid() ? 1 : 0;
            const int shownRight = table->viewport()->width();
            const bool clipsAcross = table->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff;
            const QFontMetrics fm(table->font());
            for (int r = 0; r < model->rowCount(); ++r) {
                if (table->isRowHidden(r))
                    continue;
                for (int c = 0; c < model->columnCount(); ++c) {
                    if (table->isColumnHidden(c))
                        continue;
                    const QString text = model->index(r, c).data(Qt::DisplayRole).toString();
                    if (text.isEmpty())
                        continue;
                    const int left = table->columnViewportPosition(c);
                    const int width = table->columnWidth(c) - grid;
                    const int shown = clipsAcross ? qMin(left + width, shownRight) - qMax(left, 0) : width;
                    const int height = table->rowHeight(r) - grid;
                    const int room = shown - 2 * margin;
                    QSize need(fm.horizontalAdvance(text), fm.height());
                    if (table->wordWrap() && room > 0)
                        need = fm.boundingRect(QRect(0, 0, room, 100000), Qt::AlignCenter | Qt::TextWordWrap, text).size();
                    if (need.width() <= room && need.height() <= height)
                        continue;
                    QString what = QStringLiteral("cell %1,%2 needs %3, has %4")
                                       .arg(r)
                                       .arg(c)
                                       .arg(sizeText(need + QSize(2 * margin, 0)), sizeText(QSize(qMax(0, shown), height)));
                    if (shown < width)
                        what += QStringLiteral(" (the table shows %1 of its %2 px, the column reaches to %3)")
                                    .arg(qMax(0, shown))
                                    .arg(width)
                                    .arg(left + width);
                    report(w, text, what);
                }
            }
        } else if (auto *bar = qobject_cast<QTabBar *>(w)) {
            const QFontMetrics fm(bar->font());
            for (int i = 0; i < bar->count(); ++i) {
                if (!bar->isTabVisible(i))
                    continue;
                const QString text = bar->tabText(i);
                if (text.isEmpty())
                    continue;
                checkKey(w, text);
                const QRect tab = bar->tabRect(i);
                const int need = fm.horizontalAdvance(text) + (bar->tabIcon(i).isNull() ? 0 : bar->iconSize().width() + 4);
                if (need > tab.width() - 4)
                    report(w, text, QStringLiteral("tab %1 needs %2 wide, has %3").arg(i).arg(need).arg(tab.width()));
            }
        }
    }
    // What the window paints: texts drawn shortened that no widget holds whole, letters cut off
    // where they are drawn or lying under a widget in front, and texts drawn over each other.
    const QVector<KivoPaintedTexts::Item> items = KivoPaintedTexts::of(window);
    for (const KivoPaintedTexts::Item &item : items) {
        const QWidget *w = item.widget;
        if (!w)
            continue;
        checkKey(w, item.text);
        bool had = false;
        withoutEllipsis(item.text, &had);
        if (had && !isHeldWhole(item.text, window)) {
            if (!elidedOnPurpose.contains(pathOf(w, window)))
                report(w, item.text, QStringLiteral("is drawn shortened (%1 at %2)").arg(item.text, rectText(item.ink)));
            else if (keptCharacters(item.text) < 3)
                report(w, item.text, QStringLiteral("is drawn shortened, too little of it is left"));
        }
        if (item.visible.intersected(item.ink) == QRegion(item.ink))
            continue;
        // An edited field scrolls its text (its place-holder stays where it is drawn).
        const auto *edit = qobject_cast<const QLineEdit *>(w);
        if (edit && !edit->isReadOnly() && !edit->text().isEmpty())
            continue;
        if (edit && edit->isReadOnly() && plainText(edit->toolTip()) == edit->text())
            continue;
        const QRect inner = item.ink.adjusted(kInkEdge, kInkEdge, -kInkEdge, -kInkEdge);
        if (inner.isEmpty() || item.visible.intersected(inner) == QRegion(inner))
            continue;
        if (const QWidget *cutter = cuttingWidget(w, item.ink, window)) {
            if (scrollsTowards(cutter, item.ink, window))
                continue;
            report(w, item.text, QStringLiteral("is cut off by %1 (the letters at %2, it is %3)")
                                     .arg(pathOf(cutter, window), rectText(item.ink),
                                          rectText(QRect(cutter->mapTo(window, QPoint()), cutter->size()))));
            continue;
        }
        // Inside its widget: under a widget in front of it, or clipped by its own painting.
        const QRegion hidden = QRegion(inner) - item.visible;
        const QPoint at = hidden.boundingRect().center();
        QWidget *front = window->childAt(at);
        if (front && !isAncestorOf(front, w) && !isAncestorOf(w, front))
            report(w, item.text, QStringLiteral("lies under %1 (the letters at %2)").arg(pathOf(front, window), rectText(item.ink)));
        else
            report(w, item.text, QStringLiteral("is clipped where it is drawn (the letters at %1, shown %2)")
                                     .arg(rectText(item.ink), rectText(item.visible.intersected(item.ink).boundingRect())));
    }
    // Texts of two widgets drawn over each other, where both show.
    for (int i = 0; i < items.size(); ++i) {
        for (int j = i + 1; j < items.size(); ++j) {
            const KivoPaintedTexts::Item &a = items.at(i);
            const KivoPaintedTexts::Item &b = items.at(j);
            if (!a.widget || !b.widget || a.widget == b.widget)
                continue;
            const QRect both = a.ink.intersected(b.ink);
            if (both.width() < 2 || both.height() < 2)
                continue;
            const QRegion shown = a.visible.intersected(b.visible).intersected(both);
            if (shown.isEmpty())
                continue;
            report(b.widget, b.text, QStringLiteral("is drawn over \"%1\" of %2 (at %3)")
                                         .arg(oneLine(a.text), pathOf(a.widget, window), rectText(both)));
        }
    }
    return found;
}

QVector<KivoTextFit::Problem> KivoTextFit::outsideOwner(QWidget *window, QWidget *owner, const QString &windowName,
                                                        const QString &language)
{
    QVector<Problem> found;
    if (!window->isVisible() || !owner->isVisible())
        return found;
    const QRect shown(window->mapToGlobal(QPoint()), window->size());
    const QRect room(owner->mapToGlobal(QPoint()), owner->size());
    if (room.contains(shown))
        return found;
    // The widgets of the window that reach out, with their texts.
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *w : qAsConst(widgets)) {
        if (!w->isVisible() || w->window() != window)
            continue;
        const QRect r(w->mapToGlobal(QPoint()), w->size());
        if (room.contains(r))
            continue;
        QString text;
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            text = button->text();
        else if (auto *label = qobject_cast<QLabel *>(w))
            text = label->text();
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            text = edit->text();
        if (text.isEmpty())
            continue;
        Problem p;
        const QString path = pathOf(w, window);
        p.key = QStringList{windowName, language, path, oneLine(text)}.join(QLatin1Char('|'));
        p.message = QStringLiteral("%1 %2 [%3]: \"%4\" lies outside %5 (%6,%7 %8, the owner is %9,%10 %11)")
                        .arg(windowName, path, language, oneLine(text), owner->objectName())
                        .arg(r.x() - room.x())
                        .arg(r.y() - room.y())
                        .arg(sizeText(r.size()))
                        .arg(0)
                        .arg(0)
                        .arg(sizeText(room.size()));
        found << p;
    }
    return found;
}

QVector<KivoTextFit::Text> KivoTextFit::visibleTexts(QWidget *window)
{
    QVector<Text> texts;
    const auto add = [&](const QWidget *w, const QString &text) {
        if (!text.trimmed().isEmpty())
            texts.append({pathOf(w, window), text});
    };
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *w : qAsConst(widgets)) {
        if (!w->isVisible() || w->window() != window->window())
            continue;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            QString text = label->text();
            if (label->textFormat() == Qt::RichText
                || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
                QTextDocument doc;
                doc.setHtml(text);
                text = doc.toPlainText();
            }
            add(w, text);
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            add(w, button->text());
        } else if (auto *bar = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < bar->count(); ++i) {
                if (bar->isTabVisible(i))
                    add(w, bar->tabText(i));
            }
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            add(w, combo->currentText());
        } else if (auto *list = qobject_cast<QListWidget *>(w)) {
            for (int i = 0; i < list->count(); ++i) {
                if (!list->item(i)->isHidden())
                    add(w, list->item(i)->text());
            }
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            add(w, edit->text().isEmpty() ? edit->placeholderText() : edit->text());
        }
    }
    return texts;
}

void KivoTextFit::settle(QWidget *widget)
{
    widget->show();
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}
