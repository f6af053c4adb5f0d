#pragma once
// Page state behind the page tool bar: mirrors of the page actions of the courseware in front
// and the canvas-tool toggle.
//
// Least form for now: an object the sharing tool controller owns and hands to the page tool
// bar. The courseware subsystem adds the actions and the courseware binding.

#include <QObject>

class KivoCoursewarePaginationModel : public QObject
{
    Q_OBJECT

public:
    explicit KivoCoursewarePaginationModel(QObject *parent = nullptr);
    ~KivoCoursewarePaginationModel() override;
};
