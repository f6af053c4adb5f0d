#pragma once
// The screens of the windowing system (QGuiApplication), as the program sees them.

#include "platform/oscompat/kivoscreensource.h"

class QScreen;

class KivoSystemScreenSource : public KivoScreenSource
{
    Q_OBJECT

public:
    explicit KivoSystemScreenSource(QObject *parent = nullptr);

    QList<KivoScreenInfo> screens() const override;
    int primaryIndex() const override;
    QPoint cursorPosition() const override;

    static KivoScreenInfo infoOf(const QScreen *screen);

private:
    void follow(QScreen *screen);
};
