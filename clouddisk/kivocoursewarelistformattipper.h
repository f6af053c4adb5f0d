#pragma once
// Pop-up content of a document list telling which file types can be uploaded: one row per kind
// with its icon, name and suffixes.

#include "platform/kivoutils/kivowidget.h"

class KivoCoursewareListFormatTipper : public KivoWidget
{
    Q_OBJECT

public:
    explicit KivoCoursewareListFormatTipper(QWidget *parent = nullptr);
    ~KivoCoursewareListFormatTipper() override;

protected:
    // Takes the height its rows need at its width, in the type and sizes of the moment.
    void showEvent(QShowEvent *event) override;
};
