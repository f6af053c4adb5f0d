#pragma once
// A widget action carrying a menu panel; its default widget is a panel (KivoWidget).

#include <QWidgetAction>

class KivoWidget;

class KivoToolBarWidgetAction : public QWidgetAction
{
    Q_OBJECT
public:
    explicit KivoToolBarWidgetAction(QObject *parent = nullptr);
    ~KivoToolBarWidgetAction() override;

    // The panel used when no other default widget is set.
    KivoWidget *panel() const;

private:
    KivoWidget *m_panel = nullptr;
};
