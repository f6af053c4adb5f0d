#pragma once
// Settings page "watermark": a preview area with an edit button (pick an image file, shown in
// the preview) and a restore-default button (empties the preview).

#include "settings/kivosettingspage.h"

#include <QPixmap>
#include <QPointer>

class QLabel;
class KivoToolButton;

class KivoSettingsWatermarkPage : public KivoSettingsPage
{
    Q_OBJECT

public:
    explicit KivoSettingsWatermarkPage(QWidget *parent);
    ~KivoSettingsWatermarkPage() override;

    void setupUi() override;
    void retranslate() override;
    // The folder the image picker starts in (shared by every page of the run).
    static QString lastFolder();

signals:
    void watermarkChangedRequested(QString path);
    void watermarkResetClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onEditClicked();
    void onRestoreClicked();
    // The picked image, scaled into the preview area.
    void showPreview();

    QPointer<QLabel> m_preview;
    QPointer<KivoToolButton> m_edit;
    QPointer<KivoToolButton> m_restore;
    QPixmap m_image;
};
