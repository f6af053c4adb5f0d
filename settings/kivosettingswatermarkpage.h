#pragma once
// Settings page "watermark": a preview area with an edit button (pick an image file, shown in
// the preview) and a restore-default button (back to the default watermark). Without a picked
// image the preview shows the default watermark as it lies over shared screens: the given text
// tiled and turned.

#include "settings/kivosettingspage.h"

#include <QPixmap>
#include <QPointer>

class QLabel;
class KivoToolButton;
class KivoWindowWatermark;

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
    // The text of the default watermark (the signed-in user's name and number).
    void setWatermarkText(const QString &text);
    QString watermarkText() const;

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
    QPointer<KivoWindowWatermark> m_watermark;
    QString m_watermarkText;
    QPointer<KivoToolButton> m_edit;
    QPointer<KivoToolButton> m_restore;
    QPixmap m_image;
};
