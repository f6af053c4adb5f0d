#pragma once
// Settings page of the published video's quality: a quality level and three sliders for the
// resolution (list positions), the bitrate (bits per second, step 1024) and the frame rate (list
// positions), each with its value shown beside its name.

#include "settings/kivosettingspage.h"

#include <QSize>

class QAbstractItemModel;
class QComboBox;
class QLabel;
class QSlider;

class KivoSettingsVideoQualityPage : public KivoSettingsPage
{
    Q_OBJECT

public:
    explicit KivoSettingsVideoQualityPage(QWidget *parent);
    ~KivoSettingsVideoQualityPage() override;

    void setupUi() override;
    void retranslate() override;

    void setQualityLevelModel(QAbstractItemModel *model);
    void setResolutionRange(int minimum, int maximum, int step);
    void setBitrateRange(int minimum, int maximum, int step);
    void setFramerateRange(int minimum, int maximum, int step);

signals:
    void qualityLevelChangedRequested(int index);
    void resolutionChangedRequested(int index);
    void bitrateChangedRequested(int bitrate);
    void framerateChangedRequested(int framerate);

public slots:
    void setCurrentQualityLevel(int level);
    void setCurrentResolution(QSize resolution, int index);
    // The slider position first, the value shown second.
    void setCurrentBitrate(int index, int bitrate);
    void setCurrentFramerate(int index, int framerate);

private:
    QLabel *m_qualityLabel = nullptr;
    QComboBox *m_qualityCombo = nullptr;
    QLabel *m_resolutionName = nullptr;
    QLabel *m_resolutionValue = nullptr;
    QSlider *m_resolutionSlider = nullptr;
    QLabel *m_bitrateName = nullptr;
    QLabel *m_bitrateValue = nullptr;
    QSlider *m_bitrateSlider = nullptr;
    QLabel *m_framerateName = nullptr;
    QLabel *m_framerateValue = nullptr;
    QSlider *m_framerateSlider = nullptr;
};
