#pragma once
// Base of every page of the settings window: a page id (by which the settings container finds
// and orders pages), a translated title for the container's page list, two-phase construction
// (the constructor stores plain values, setupUi builds the widgets, retranslate refreshes the
// visible texts), the tipRequest signal through which a page asks the window for a short
// notice, and info buttons that pop up a word-wrapped explanation.

#include "settings/kivodevicestringlistmodel.h"

#include <QComboBox>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

class KivoToolButton;
class QAction;
class QCheckBox;
class QFormLayout;
class QLabel;

class KivoSettingsPage : public QWidget
{
    Q_OBJECT

public:
    // Placement of a tips popup centred above its button.
    static constexpr int TipsPlacementTop = 32;

    KivoSettingsPage(const QString &pageId, QWidget *parent);
    ~KivoSettingsPage() override;

    virtual const QString &pageId() const;
    virtual const QString &title() const;
    // Builds the widgets; the base builds nothing.
    virtual void setupUi();
    // Refreshes the title and the texts; the base has none.
    virtual void retranslate();
    // The container made this page the current one.
    virtual void pageActivated();

    // An info button (not placed in a layout yet) and its hidden popup with the text; a click
    // toggles the popup of that tips type after 100 ms.
    KivoToolButton *createTipsButton(QWidget *parent, const QString &tipsType, const QString &text, int placement,
                                     const QSize &popupSize);
    // Hides the popup of that tips type when it is shown, else shows it (placement 32: centred
    // 5 px above the button, whose position is taken relative to parent).
    void toggleTips(QWidget *parent, KivoToolButton *button, const QString &tipsType, int placement);

    // Fixes the field's height and lets its width shrink from size's width to a half of it.
    static void fitFieldWidth(QWidget *field, const QSize &size);

signals:
    void tipRequest(QString tip, int type);

protected:
    void setTitle(const QString &title);

    // A scroll area filling the page (with a floating vertical scroll bar) and the content widget
    // inside it, which takes the page's widgets.
    QWidget *createScrollContent();
    // A form label (minimum width, preferred height).
    static QLabel *createFormLabel(QWidget *parent);
    // Sets the text of a button made `width` wide. The button keeps that width while the text
    // fits it and takes the text's width and some padding otherwise: the texts of some languages
    // are longer than the width made for the Chinese ones.
    static void setButtonText(KivoToolButton *button, const QString &text, int width);
    // Sets the text of a form's name that has at most `maxWidth` beside its field: the name
    // keeps one line while it fits and wraps onto more lines otherwise.
    static void setFormName(QLabel *label, const QString &text, int maxWidth);
    // Makes a check box 16 pixels high, or a line of its font where that is higher (the letters'
    // descenders would be cut off).
    static void fitCheckBoxHeight(QCheckBox *box);
    // A combo of that fixed size with a list view as its pop-up: the given one (a subclass), or a
    // plain QComboBox without one.
    static QComboBox *createCombo(QWidget *parent, const QSize &size, QComboBox *combo = nullptr);
    // A form of the pages' metrics: no margins, spacings 18 and 14, left and vertically centred.
    static QFormLayout *createForm();
    // Selects a non-negative index with the combo's signals blocked.
    static void selectComboIndex(QComboBox *combo, int index);
    // The box takes the action's checked state and follows it; a click on the box sets it. The
    // previous action's connections are removed.
    static void bindCheckBox(QCheckBox *box, QPointer<QAction> &bound, QAction *action);

    // Binds a combo to a device list model both ways: the user's choice goes to the model, the
    // model's index comes back to indexSlot. The previous model's connections are removed.
    template <typename Page>
    void bindDeviceListModel(QComboBox *combo, KivoDeviceStringListModel *model, Page *page,
                             void (Page::*indexSlot)(int))
    {
        if (!combo || combo->model() == model)
            return;
        if (auto *previous = qobject_cast<KivoDeviceStringListModel *>(combo->model())) {
            disconnect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), previous,
                       &KivoDeviceStringListModel::selectedIndexChanged_fromUI);
            disconnect(previous, &KivoDeviceStringListModel::updateIndex_toUI, page, indexSlot);
        }
        combo->setModel(model);
        if (!model)
            return;
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), model,
                &KivoDeviceStringListModel::selectedIndexChanged_fromUI);
        connect(model, &KivoDeviceStringListModel::updateIndex_toUI, page, indexSlot);
    }

private:
    QString m_pageId;
    QString m_title;
};
