#pragma once
// Base of every page of the settings window: a page id (by which the settings container finds
// and orders pages), a translated title for the container's page list, two-phase construction
// (the constructor stores plain values, setupUi builds the widgets, retranslate refreshes the
// visible texts), the tipRequest signal through which a page asks the window for a short
// notice, and info buttons that pop up a word-wrapped explanation.

#include <QSize>
#include <QString>
#include <QWidget>

class KivoToolButton;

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

signals:
    void tipRequest(QString tip, int type);

protected:
    void setTitle(const QString &title);

private:
    QString m_pageId;
    QString m_title;
};
