/*
 * Provides the common ground of the settings pages: hooks that a page overrides, and helpers that
 * build and size scroll areas, forms, fields and explanatory popups. Sizes that depend on text are
 * measured only after the widget is polished, so that they match the font it is drawn with. An
 * info button holds no pointer to its popup: a click starts a short timer, and toggleTips then
 * finds the popup among the page's children by object name and tips type.
 */
#include "settings/kivosettingspage.h"

#include "app/kivoiconnames.h"
#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowidget.h"
#include "platform/oscompat/kivotimescale.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Object name by which toggleTips collects the popups; the property named below then tells the
// popups of one page apart.
const char kTipsContainer[] = "tips_container";
const char kTipsTypeProperty[] = "tips_type";
constexpr int kTipsDelayMs = 100;
constexpr int kTipsMargin = 10;
constexpr int kTipsGap = 5;

} // namespace

KivoSettingsPage::KivoSettingsPage(const QString &pageId, QWidget *parent)
    : QWidget(parent)
    , m_pageId(pageId)
{
}

KivoSettingsPage::~KivoSettingsPage() = default;

const QString &KivoSettingsPage::pageId() const
{
    return m_pageId;
}

const QString &KivoSettingsPage::title() const
{
    return m_title;
}

void KivoSettingsPage::setupUi()
{
}

void KivoSettingsPage::retranslate()
{
}

void KivoSettingsPage::pageActivated()
{
}

// Only stores the text and emits nothing, so whoever displays the title has to read it again after
// retranslate.
void KivoSettingsPage::setTitle(const QString &title)
{
    m_title = title;
}

// Installs a layout on the page itself, and a widget holds just one, so a page calls this once and
// gives the returned content a layout of its own.
QWidget *KivoSettingsPage::createScrollContent()
{
    auto *area = new QScrollArea(this);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFrameShape(QFrame::NoFrame);
    auto *bar = new KivoFloatScrollBar(Qt::Vertical, area, QStringLiteral("floatscrollbar"));
    bar->setThickness(10);
    auto *content = new QWidget(area);
    area->setWidget(content);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);
    return content;
}

QLabel *KivoSettingsPage::createFormLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    // The pages' fields are wide and fixed: a name longer than the room left takes two lines.
    label->setWordWrap(true);
    return label;
}

void KivoSettingsPage::fitCheckBoxHeight(QCheckBox *box)
{
    // Polishing first applies the style's font, so the line is measured in its final type: 14
    // pixels give a box of 16, 19 pixels give 19.
    box->ensurePolished();
    box->setFixedHeight(qMax(16, box->fontMetrics().height()));
}

QComboBox *KivoSettingsPage::createCombo(QWidget *parent, const QSize &size, QComboBox *combo)
{
    // A combo passed in keeps its own parent; `parent` serves only the one made here.
    if (!combo)
        combo = new QComboBox(parent);
    fitFieldWidth(combo, size);
    combo->setView(new QListView(combo));
    return combo;
}

void KivoSettingsPage::fitFieldWidth(QWidget *field, const QSize &size)
{
    // The field is as wide as given where the page has the room, narrower (down to a half) where
    // a longer name beside it takes some of the page's width, so it never reaches past the page.
    field->setFixedHeight(size.height());
    field->setMaximumWidth(size.width());
    // A field given as 232 wide can shrink to 116.
    field->setMinimumWidth(size.width() / 2);
    field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QFormLayout *KivoSettingsPage::createForm()
{
    // Made without a parent: the caller adds the form to a layout, which takes it over.
    auto *form = new QFormLayout();
    // This sets both directions, so it must precede the two specific spacings or it would put them
    // back to 0.
    form->setSpacing(0);
    form->setContentsMargins(0, 0, 0, 0);
    form->setHorizontalSpacing(18);
    form->setVerticalSpacing(14);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFormAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return form;
}

void KivoSettingsPage::selectComboIndex(QComboBox *combo, int index)
{
    if (!combo || index < 0)
        return;
    // Without the blocker, an index set by the program would be reported through
    // currentIndexChanged like a user's choice.
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(index);
}

// Calling this with a null action unbinds the box, which keeps its last state. No echo arises
// between the two connections: the box reports `clicked`, which setChecked does not emit, and the
// action emits `toggled` only when its state really changes. `bound` is cleared by itself when the
// action is deleted, and Qt has then dropped the connections already.
void KivoSettingsPage::bindCheckBox(QCheckBox *box, QPointer<QAction> &bound, QAction *action)
{
    if (box && bound) {
        disconnect(box, nullptr, bound, nullptr);
        disconnect(bound, nullptr, box, nullptr);
    }
    bound = action;
    if (!box || !action)
        return;
    box->setChecked(action->isChecked());
    connect(box, &QCheckBox::clicked, action, &QAction::setChecked);
    connect(action, &QAction::toggled, box, &QCheckBox::setChecked);
}

KivoToolButton *KivoSettingsPage::createTipsButton(QWidget *parent, const QString &tipsType, const QString &text,
                                                   int placement, const QSize &popupSize)
{
    auto *button = new KivoToolButton(kKivoIconSettingsTipInfoCircle, parent);
    button->setObjectName(QStringLiteral("btn_tips"));
    button->setIconAlignment(Qt::AlignCenter);
    button->setFixedWidth(16);
    button->setCursor(Qt::PointingHandCursor);
    button->setCheckable(false);

    // The popup belongs to the page, not to `parent`, because toggleTips searches the page's
    // children. A tips type should be used once per page, since the search stops at the first
    // match.
    auto *popup = new KivoWidget(QString::fromLatin1(kTipsContainer), this);
    popup->setProperty(kTipsTypeProperty, tipsType);
    popup->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    popup->setFixedSize(popupSize);
    popup->setWindowFlags(Qt::Popup);
    popup->hide();
    auto *label = new QLabel(text, popup);
    label->setObjectName(QStringLiteral("%1_text").arg(tipsType));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setWordWrap(true);
    // The label fills what the margins leave: a popup of 188 x 72 holds a text area of 168 x 52.
    label->setFixedSize(popupSize - QSize(2 * kTipsMargin, 2 * kTipsMargin));
    auto *layout = new QVBoxLayout(popup);
    layout->setSpacing(0);
    layout->setContentsMargins(kTipsMargin, kTipsMargin, kTipsMargin, kTipsMargin);
    layout->addWidget(label);

    // The button or its parent may be deleted while the timer runs; the guarded pointers are then
    // null, and toggleTips tests for that. With the page as context, a deleted page cancels the
    // call altogether.
    QPointer<QWidget> origin(parent);
    QPointer<KivoToolButton> guard(button);
    connect(button, &KivoToolButton::clicked, this, [this, origin, guard, tipsType, placement] {
        QTimer::singleShot(kivoScaledMs(kTipsDelayMs), this, [this, origin, guard, tipsType, placement] {
            toggleTips(origin, guard, tipsType, placement);
        });
    });
    return button;
}

void KivoSettingsPage::toggleTips(QWidget *parent, KivoToolButton *button, const QString &tipsType, int placement)
{
    QWidget *popup = nullptr;
    const QList<QWidget *> containers = findChildren<QWidget *>(QString::fromLatin1(kTipsContainer));
    for (QWidget *candidate : containers) {
        if (candidate->property(kTipsTypeProperty).toString() == tipsType) {
            popup = candidate;
            break;
        }
    }
    if (!popup)
        return;
    if (popup->isVisible()) {
        popup->hide();
        return;
    }
    // With another placement, or with the button gone, the popup is shown where it already stands.
    if (placement == TipsPlacementTop && parent && button) {
        // The button's position is relative to its parent widget, so `parent` has to be that same
        // widget.
        const QPoint corner = parent->mapToGlobal(button->pos());
        // For a 16 pixel button and a popup of 188 x 72, the popup's corner lies 86 pixels left of
        // and 77 above the button's corner.
        popup->move(corner.x() + button->width() / 2 - popup->width() / 2, corner.y() - popup->height() - kTipsGap);
    }
    popup->show();
}

void KivoSettingsPage::setButtonText(KivoToolButton *button, const QString &text, int width)
{
    if (!button)
        return;
    // Room left and right of a text that needs more than the button's own width.
    constexpr int kTextPadding = 12;
    // The skin draws the pages' text buttons framed, so that they read as buttons.
    button->setProperty("settings_button", true);
    button->setText(text);
    button->ensurePolished();
    // At a width of 80, a text of 50 pixels needs 74 and leaves 80; one of 70 needs 94 and widens
    // the button.
    button->setFixedWidth(qMax(width, button->fontMetrics().horizontalAdvance(text) + 2 * kTextPadding));
}

void KivoSettingsPage::setFormName(QLabel *label, const QString &text, int maxWidth)
{
    if (!label)
        return;
    label->setText(text);
    label->setWordWrap(true);
    label->ensurePolished();
    // With a limit of 106, a text of 60 pixels gets a minimum of 61 and stays on one line; one of
    // 150 is held to 106 and wraps.
    label->setMinimumWidth(qMin(maxWidth, label->fontMetrics().horizontalAdvance(text) + 1));
    label->setMaximumWidth(maxWidth);
}
